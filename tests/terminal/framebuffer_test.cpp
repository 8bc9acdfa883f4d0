/*
 * Covers three operations on the shared global Frame: writing single pixels, creating or replacing
 * its pixel array, and magnifying a region of it into a window-sized buffer. The fixture gives
 * each test a fresh 32 x 24 frame, and the magnification tests swap in their own size with
 * UseFramebuffer. They then number the pixels, so each output value tells which source pixel it
 * was copied from. Numbering has to follow UseFramebuffer, because creating a frame blanks it.
 */
#include "framebuffer_fixture.h"

#include <numeric>

namespace {

// Serves as a pixel position and, in the creation test, as a width and height pair.
struct Position {
    int x, y;
};

struct MagnifyCase {
    uint32_t scale;
    int sourceWidth, sourceHeight;  // the presented region of the 8 x 4 frame
};

class FramebufferPresentTest : public FramebufferTest {
protected:
    // Every pixel its own index, so any mix-up of source positions shows.
    static void NumberPixels()
    {
        // A pixel's value is y * width + x, so value % width gives back its column and value /
        // width its row.
        std::iota(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height), 0u);
    }
};

}  // namespace

TEST_F(FramebufferTest, PutPixelWritesOnlyInside)
{
    // (32, 0) is outside the row but inside the array: unchecked, it would land on (0, 1). The
    // smallest int is written as a subtraction because 2147483648 does not fit in an int.
    const Position outside[] = {{-1, 0}, {32, 0}, {0, 24}, {0, -1}, {-2147483647 - 1, 5}, {5, 2147483647}};
    for (const Position& p : outside) {
        PutPixel(p.x, p.y, 0xFFFFFFFF);
    }
    EXPECT_EQ(PixelsNot(0), PixelSet{});

    PutPixel(31, 23, 0x00FF0000);
    PutPixel(0, 1, 0xFF00FF00);
    EXPECT_EQ(Frame.pixels[23 * 32 + 31], 0x00FF0000u);
    EXPECT_EQ(Frame.pixels[32], 0xFF00FF00u);
    EXPECT_EQ(PixelsNot(0), (PixelSet{{31, 23}, {0, 1}}));
}

TEST_F(FramebufferTest, CreationGivesABlankArrayOfTheNewSize)
{
    PutPixel(3, 3, 0xFFFFFFFF);
    ASSERT_EQ(CreateHeapFramebuffer(40, 10), 0);
    EXPECT_EQ(Frame.width, 40);
    EXPECT_EQ(Frame.height, 10);
    EXPECT_EQ(FramePixels(), std::vector<uint32_t>(400, 0u));

    // Same size again, as when a minimised window is restored: blank as well.
    PutPixel(3, 3, 0xFFFFFFFF);
    ASSERT_EQ(CreateHeapFramebuffer(40, 10), 0);
    EXPECT_EQ(PixelsNot(0), PixelSet{});
}

TEST_F(FramebufferTest, ASideBelowOneKeepsFrameAndContent)
{
    PutPixel(3, 3, 0xFFFFFFFF);
    const Position sizes[] = {{0, 10}, {10, 0}, {-5, 100}, {0, 0}};
    for (const Position& size : sizes) {
        // The call reports 0 here too, so a caller can't tell from the result that no new frame
        // was made.
        EXPECT_EQ(CreateHeapFramebuffer(size.x, size.y), 0);
        EXPECT_EQ(Frame.width, 32);
        EXPECT_EQ(Frame.height, 24);
        EXPECT_EQ(PixelsNot(0), (PixelSet{{3, 3}}));
    }
}

TEST_F(FramebufferTest, OversizedSidesAreClamped)
{
    ASSERT_EQ(CreateHeapFramebuffer(kMaxFramebufferSide + 1, 2), 0);
    EXPECT_EQ(Frame.width, kMaxFramebufferSide);
    EXPECT_EQ(Frame.height, 2);
    PutPixel(kMaxFramebufferSide - 1, 1, 7);
    // The last pixel of a two-row frame: 1 * side + (side - 1) = 2 * side - 1.
    EXPECT_EQ(Frame.pixels[size_t(2 * kMaxFramebufferSide - 1)], 7u);
}

TEST_F(FramebufferTest, PresentedSourceDropsRemainders)
{
    const Framebuffer frame{800, 400, nullptr};
    // Each side is divided on its own and rounded down: 800 / 3 = 266 and 400 / 3 = 133. At 401
    // the height reaches 0 while one column is left.
    const MagnifyCase cases[] = {{1, 800, 400}, {2, 400, 200}, {3, 266, 133}, {255, 3, 1}, {401, 1, 0}, {801, 0, 0}};
    for (const MagnifyCase& c : cases) {
        const SourceSize source = PresentedSource(frame, c.scale);
        EXPECT_EQ(source.width, c.sourceWidth) << "scale " << c.scale;
        EXPECT_EQ(source.height, c.sourceHeight) << "scale " << c.scale;
    }
}

TEST_F(FramebufferPresentTest, MagnifyReplicatesThePresentedRegion)
{
    UseFramebuffer(8, 4);
    NumberPixels();
    const MagnifyCase cases[] = {{1, 8, 4}, {2, 4, 2}, {3, 2, 1}};
    for (const MagnifyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        // The filler is no pixel number of this 32-pixel frame, so an output position left
        // unwritten fails the comparison.
        std::vector<uint32_t> out(32, 0xDEADBEEF);
        MagnifyFramebuffer(Frame, c.scale, out.data(), 8, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Out pixel (x, y) lies in block (x * sw / 8, y * sh / 4) of the source.
                const int sx = x * c.sourceWidth / 8;
                // At scale 3 the source is 2 x 1: x = 5 gives 5 * 2 / 8 = column 1, and every y
                // gives row 0.
                const int sy = y * c.sourceHeight / 4;
                EXPECT_EQ(out[size_t(y * 8 + x)], uint32_t(sy * 8 + sx)) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(FramebufferPresentTest, ScaleTwoShowsEverySourcePixelAsATwoByTwoBlock)
{
    UseFramebuffer(800, 400);
    NumberPixels();
    std::vector<uint32_t> out(800 * 400);
    MagnifyFramebuffer(Frame, 2, out.data(), 800, 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 800; ++x) {
            ASSERT_EQ(out[size_t(y) * 800 + size_t(x)], uint32_t((y / 2) * 800 + x / 2)) << x << "," << y;
        }
    }
}

TEST_F(FramebufferPresentTest, ScaleThreeStretchesTheTopLeftRegionOverTheWindow)
{
    UseFramebuffer(800, 400);
    NumberPixels();
    std::vector<uint32_t> out(800 * 400);
    MagnifyFramebuffer(Frame, 3, out.data(), 800, 400);
    EXPECT_EQ(out.front(), 0u);
    // The bottom right of the 266 x 133 region is column 265 of row 132.
    EXPECT_EQ(out.back(), uint32_t(132 * 800 + 265));
    // Nothing right of column 265 or below row 132 ever shows; each source pixel is 3 or 4 wide.
    for (uint32_t value : out) {
        ASSERT_LT(value % 800, 266u);
        ASSERT_LT(value / 800, 133u);
    }
    // 266 columns three wide fill only 798 of the 800, so some must be four wide.
    int run = 1;
    for (int x = 1; x < 800; ++x) {
        if (out[size_t(x)] == out[size_t(x) - 1]) {
            ++run;
            continue;
        }
        EXPECT_EQ(out[size_t(x)], out[size_t(x) - 1] + 1) << "column " << x;
        EXPECT_TRUE(run == 3 || run == 4) << "run of " << run << " before column " << x;
        run = 1;
    }
}

TEST_F(FramebufferPresentTest, ScaleBeyondTheFrameCopiesNothing)
{
    UseFramebuffer(8, 4);
    NumberPixels();
    // Scale 5 leaves a source of 1 x 0 and 9 leaves 0 x 0; one empty side is enough to leave the
    // output untouched.
    const uint32_t scales[] = {5, 9, 255};
    for (uint32_t scale : scales) {
        std::vector<uint32_t> out(32, 0xDEADBEEF);
        MagnifyFramebuffer(Frame, scale, out.data(), 8, 4);
        EXPECT_EQ(out, std::vector<uint32_t>(32, 0xDEADBEEF)) << "scale " << scale;
    }
    // TearDown releases once more after this, so releasing has to work with no frame held.
    ReleaseHeapFramebuffer();
    std::vector<uint32_t> out(32, 0xDEADBEEF);
    MagnifyFramebuffer(Frame, 1, out.data(), 8, 4);
    EXPECT_EQ(out, std::vector<uint32_t>(32, 0xDEADBEEF));
}
