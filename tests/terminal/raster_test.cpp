/*
 * Checks the drawing routines pixel by pixel: a typical test draws into the framebuffer, reads the
 * whole frame back with FramePixels and compares it with an image from ImageOf, so a stray pixel
 * fails as surely as a missing one. Expected images come from hand-written pixel sets, from plain
 * formulas or from InEllipse, while NaiveEllipse makes its own by drawing through PutPixel. Both
 * sides share the global Frame, so its size must be set before an expected image is built, and the
 * reference drawing must be read and wiped before the routine under test runs.
 */
#include "framebuffer_fixture.h"

#include "raster/font.h"
#include "raster/raster.h"
#include "stream/bitmap_store.h"

#include <cstdlib>
#include <functional>

namespace {

constexpr uint32_t kInk = 0x12345678;  // alpha byte too must arrive unchanged

struct LineCase {
    int x0, y0, x1, y1;
    PixelSet expected;
};

struct RectangleCase {
    int x, y, w, h;
};

// A half width h stands for 2h + 1 pixels around the centre column. For rx=5, ry=3 and dy=1 the
// test 9*dx*dx + 25 <= 225 allows dx up to 4, and for dy=2 it allows 3, which gives the rows 0 3 4
// 5 4 3 0.
struct EllipseRows {
    int rx, ry;
    std::vector<int> halfWidths;  // for dy = -ry .. ry
};

struct EllipseCase {
    int cx, cy, rx, ry;
};

// Exact membership, written as the definition: inside the radii and the quadratic test.
bool InEllipse(int64_t dx, int64_t dy, int64_t rx, int64_t ry)
{
    using Wide = unsigned __int128;
    const uint64_t ax = uint64_t(std::llabs(dx));
    const uint64_t ay = uint64_t(std::llabs(dy));
    // The quadratic test alone is not enough for a zero radius: with rx=0 and dx=0 both sides are
    // 0 for whatever dy, so the column would never end. Checking first also keeps ax and ay within
    // the radii, so their squares fit 64 bits.
    if (ax > uint64_t(rx) || ay > uint64_t(ry)) {
        return false;
    }
    // Multiplying out avoids division and rounding. With radii of 2000000000 a square is 4e18,
    // which still fits 64 bits, but a product of two squares is 1.6e37 and needs the 128-bit type.
    const Wide lhs = Wide(ax * ax) * uint64_t(ry * ry) + Wide(ay * ay) * uint64_t(rx * rx);
    return lhs <= Wide(uint64_t(rx * rx)) * uint64_t(ry * ry);
}

class RasterTest : public FramebufferTest {
protected:
    // The image expected when exactly the positions accepted by inside carry kInk over 0.
    static std::vector<uint32_t> ImageOf(const std::function<bool(int, int)>& inside)
    {
        // Row by row at the present Frame size, so a call made before UseFramebuffer would build
        // an image of the wrong shape.
        std::vector<uint32_t> image(size_t(Frame.width) * size_t(Frame.height), 0);
        for (int y = 0; y < Frame.height; ++y) {
            for (int x = 0; x < Frame.width; ++x) {
                image[size_t(y) * size_t(Frame.width) + size_t(x)] = inside(x, y) ? kInk : 0;
            }
        }
        return image;
    }

    static std::vector<uint32_t> ImageOf(const PixelSet& set)
    {
        // Only positions of the frame are looked up, so a set entry outside it would go unnoticed
        // rather than fail.
        return ImageOf([&](int x, int y) { return set.count({x, y}) != 0; });
    }

    // The plain unclipped loop over the whole bounding box, every position through PutPixel.
    static std::vector<uint32_t> NaiveEllipse(const EllipseCase& c)
    {
        // Draws into the live frame, so it must start blank, and it is blanked again after the
        // copy so that the caller's own drawing starts from 0. Clipping is left to PutPixel.
        FillFramebuffer(0u);
        for (int dx = -c.rx; dx <= c.rx; ++dx) {
            for (int dy = -c.ry; dy <= c.ry; ++dy) {
                if (InEllipse(dx, dy, c.rx, c.ry)) {
                    PutPixel(c.cx + dx, c.cy + dy, kInk);
                }
            }
        }
        std::vector<uint32_t> image = FramePixels();
        FillFramebuffer(0u);
        return image;
    }
};

}  // namespace

TEST_F(RasterTest, LineSetsExactlyTheWalkedPixels)
{
    // Only visible pixels are listed: the line from (2,2) to (-2,0) has five, of which three have
    // x >= 0. On a tie the line stays on the side it started from: at x=1 between (0,0) and (2,1)
    // the exact y is 0.5, which gives 0 in this direction and 1 in the other.
    const LineCase cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {2, 2, -2, 0, {{2, 2}, {1, 2}, {0, 1}}},
        {5, 5, 5, 5, {{5, 5}}},
        // Ties make the direction matter.
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {2, 1, 0, 0, {{2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
        {3, 4, 7, 4, {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}},
        {9, 6, 9, 3, {{9, 3}, {9, 4}, {9, 5}, {9, 6}}},
        {6, 6, 3, 3, {{6, 6}, {5, 5}, {4, 4}, {3, 3}}},
        {-5, -5, -1, -10, {}},
        {31, 23, 35, 27, {{31, 23}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
        UseFramebuffer(32, 24);
        DrawLine(c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(FramePixels(), ImageOf(c.expected));
    }
}

TEST_F(RasterTest, LineFromFarOutsideShowsOnlyItsVisiblePart)
{
    DrawLine(-1000, 3, 1000, 3, kInk);
    EXPECT_EQ(FramePixels(), ImageOf([](int, int y) { return y == 3; }));

    UseFramebuffer(32, 24);
    DrawLine(-32768, -32768, 32767, 32767, kInk);
    EXPECT_EQ(FramePixels(), ImageOf([](int x, int y) { return x == y; }));

    UseFramebuffer(32, 24);
    // Both ends satisfy x + y = 31, since 32767 - 32736 = 31, so the line crosses the frame on
    // that falling diagonal.
    DrawLine(32767, -32736, -32736, 32767, kInk);
    EXPECT_EQ(FramePixels(), ImageOf([](int x, int y) { return x + y == 31; }));
}

TEST_F(RasterTest, ClearFillsEveryPixelWithTheColour)
{
    FillFramebuffer(kInk);
    EXPECT_EQ(FramePixels(), ImageOf([](int, int) { return true; }));
}

TEST_F(RasterTest, NothingIsDrawnWithoutAPixelArray)
{
    const uint8_t bitmap[4] = {1, 2, 3, 4};
    // A stored bitmap gives the blit below something to draw, so that it is the absent pixel array
    // which has to stop it.
    StoreBitmap(0, 1, 1, bitmap);
    // What a failed creation leaves: a size but no pixels.
    ReleaseHeapFramebuffer();
    FillFramebuffer(kInk);
    PutPixel(0, 0, kInk);
    BlitBitmap(0, 0, 0);
    DrawLine(0, 0, 10, 10, kInk);
    FillRectangle(0, 0, 10, 10, kInk);
    FillEllipse(5, 5, 3, 3, kInk);
    DrawGlyph(0, 0, 'A', kInk);
    const uint8_t text[] = {'A', 'B'};
    DrawString(text, 2);
    // Text still moves the pen when nothing can be drawn: two bytes leave it at 20.
    EXPECT_EQ(Graphics.penX, 20);
    EXPECT_EQ(Frame.pixels, nullptr);
    ClearBitmapStore();
}

TEST_F(RasterTest, RectangleMatchesItsDefinitionOnEverySide)
{
    // The cases cross each edge, stop just short of it (x=-5 with w=5 ends at column -1), start
    // just past it (x=32), or cover the whole frame with 16-bit extremes. Zero and negative sizes
    // must draw nothing.
    const RectangleCase cases[] = {
        {-1, -1, 3, 2},
        {4, 5, 0, 7},
        {4, 5, 7, 0},
        {2, 3, 5, 4},
        {-5, 3, 8, 4},
        {28, 3, 10, 4},
        {3, -5, 4, 8},
        {3, 20, 4, 10},
        {-5, 0, 5, 5},
        {32, 0, 5, 5},
        {0, -5, 5, 5},
        {0, 24, 5, 5},
        {31, 23, 1, 1},
        {-100, -100, 65535, 65535},
        {-32768, -32768, 65535, 65535},
        {32767, 32767, 65535, 65535},
        {-7, 10, 65535, 1},
        {10, -7, 1, 65535},
        {4, 5, -3, 2},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y << " w=" << c.w << " h=" << c.h);
        UseFramebuffer(32, 24);
        FillRectangle(c.x, c.y, c.w, c.h, kInk);
        EXPECT_EQ(FramePixels(), ImageOf([&](int x, int y) {
                      // Half-open ranges: the right and bottom ends are excluded, so w=-3 at x=4
                      // asks for x >= 4 and x < 1, which no pixel meets.
                      return int64_t(x) >= c.x && int64_t(x) < int64_t(c.x) + c.w && int64_t(y) >= c.y &&
                             int64_t(y) < int64_t(c.y) + c.h;
                  }));
    }
}

TEST_F(RasterTest, SmallEllipsesHaveTheExpectedRows)
{
    const EllipseRows cases[] = {
        {2, 1, {0, 2, 0}},
        {3, 2, {0, 2, 3, 2, 0}},
        {1, 1, {0, 1, 0}},
        {2, 2, {0, 1, 2, 1, 0}},
        {0, 3, {0, 0, 0, 0, 0, 0, 0}},
        {3, 0, {3}},
        {0, 0, {0}},
        {5, 3, {0, 3, 4, 5, 4, 3, 0}},
    };
    for (const EllipseRows& c : cases) {
        SCOPED_TRACE(testing::Message() << "rx=" << c.rx << " ry=" << c.ry);
        UseFramebuffer(32, 24);
        FillEllipse(10, 10, c.rx, c.ry, kInk);
        EXPECT_EQ(FramePixels(), ImageOf([&](int x, int y) {
                      const int dy = y - 10;
                      // The row check must come first, because it keeps the index dy + ry within 0
                      // to 2 * ry.
                      return std::abs(dy) <= c.ry && std::abs(x - 10) <= c.halfWidths[size_t(dy + c.ry)];
                  }));
    }
}

TEST_F(RasterTest, DiscOfRadius300IsExact)
{
    // Centre 300 with radius 300 spans 0 to 600, so the disc touches all four edges without being
    // clipped.
    UseFramebuffer(601, 601);
    FillEllipse(300, 300, 300, 300, kInk);
    EXPECT_EQ(FramePixels(),
              ImageOf([](int x, int y) { return (x - 300) * (x - 300) + (y - 300) * (y - 300) <= 300 * 300; }));
}

TEST_F(RasterTest, ClippedEllipsesMatchTheUnclippedLoop)
{
    // Every small radius pair, centred on each edge, on each corner and inside.
    const int centres[][2] = {{0, 12}, {31, 12}, {16, 0}, {16, 23}, {-3, -2}, {34, 26}, {16, 12}, {-9, 12}};
    for (const auto& centre : centres) {
        for (int rx = 0; rx <= 10; ++rx) {
            for (int ry = 0; ry <= 10; ++ry) {
                const EllipseCase c{centre[0], centre[1], rx, ry};
                SCOPED_TRACE(testing::Message() << "c=(" << c.cx << "," << c.cy << ") r=" << rx << "x" << ry);
                // The reference has to be taken first, as it draws in the same frame and wipes it.
                const std::vector<uint32_t> expected = NaiveEllipse(c);
                FillEllipse(c.cx, c.cy, c.rx, c.ry, kInk);
                // Stops at the first mismatch, as the loops run through 8 * 11 * 11 = 968
                // ellipses.
                ASSERT_EQ(FramePixels(), expected);
                FillFramebuffer(0u);
            }
        }
    }
}

TEST_F(RasterTest, HugeEllipsesAreExactWhereTheyCrossTheFrame)
{
    // Some cases cover the frame entirely, and some miss it: centre -40000 with rx=30000 ends at
    // column -10000. The exact circle point is a scaled 3-4-5 triangle, 13107 times 3, 4 and 5,
    // and the centre is shifted so that it falls on pixel (16,12).
    const EllipseCase cases[] = {
        {16, 12, 65535, 65535},
        {16, 12, 65535, 0},
        {16, 12, 0, 65535},
        {-32768, -32768, 65535, 65535},
        // Only the arc next to an extreme point shows: off by one anywhere is visible here.
        {20 - 65535, 12, 65535, 65534},
        {11 + 65535, 12, 65535, 65534},
        {16, 5 - 65535, 65535, 65535},
        {16, 18 + 65535, 40000, 65535},
        {-65000, -64990, 65535, 65535},
        {32767, 32767, 65535, 65535},
        {-40000, 12, 30000, 65535},
        // (39321, 52428) lies exactly on the circle of radius 65535: included, its right neighbour not.
        {16 - 39321, 12 - 52428, 65535, 65535},
        {16 - 52428, 12 - 39321, 65535, 65535},
        // Radii far beyond 16 bits: squares no longer fit a double exactly.
        {20 - 2000000000, 12, 2000000000, 1999999999},
        {16, 5 - 2000000000, 1999999999, 2000000000},
    };
    for (const EllipseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "c=(" << c.cx << "," << c.cy << ") r=" << c.rx << "x" << c.ry);
        UseFramebuffer(32, 24);
        FillEllipse(c.cx, c.cy, c.rx, c.ry, kInk);
        EXPECT_EQ(FramePixels(),
                  ImageOf([&](int x, int y) { return InEllipse(int64_t(x) - c.cx, int64_t(y) - c.cy, c.rx, c.ry); }));
    }
}

TEST_F(RasterTest, EllipseTipNextToTheExtremeIsOnePixel)
{
    // rx just below ry: only the centre row reaches the extreme column x = 20.
    FillEllipse(20 - 65535, 12, 65535, 65534, kInk);
    EXPECT_EQ(PixelAt(20, 12), kInk);
    EXPECT_EQ(PixelAt(20, 11), 0u);
    EXPECT_EQ(PixelAt(20, 13), 0u);
    // One row off the centre, dx*dx may reach only 65535*65535 less slightly more than 1, so the
    // widest whole dx is 65534, which is column 19.
    EXPECT_EQ(PixelAt(19, 11), kInk);
}
