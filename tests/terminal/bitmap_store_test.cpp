/*
 * Checks how bitmaps are stored under an id, replaced, bounded in total size and copied into the
 * framebuffer. Some tests call the store directly with generated pixels, others send commands
 * through RunPass, so both the store and the way commands reach it are covered. A blit is judged
 * against a slow per-pixel model or against single pixels worked out by hand. Frame, Graphics and
 * the store are shared global state, so a test fills the framebuffer with the background before
 * the blit it examines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "command_stream.h"
#include "raster/raster.h"

namespace {

// Cannot be mistaken for a Pattern word: its top byte is 0xFF, while theirs is at most 6.
constexpr uint32_t kBackground = 0xFF202020;

// Pixel words that differ everywhere, so a shifted or transposed copy shows.
std::vector<uint32_t> Pattern(int width, int height)
{
    std::vector<uint32_t> words(size_t(width) * size_t(height));
    for (size_t i = 0; i < words.size(); ++i) {
        // The top byte cycles through 0 to 6 and the rest is a scrambled index: word 0 is 0 and
        // word 1 is 0x01377A4F. The remainder stays below 0xFFFFFF, so it cannot carry into the
        // top byte.
        words[i] = 0x01000000u * uint32_t(i % 7) + uint32_t(i * 2654435761u % 0xFFFFFF);
    }
    return words;
}

// words must hold width * height entries, because StoreBitmap gets only a pointer and the two
// sides. Sides above 65535 would be cut by the casts.
void Store(uint32_t id, int width, int height, const std::vector<uint32_t>& words)
{
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    StoreBitmap(id, uint16_t(width), uint16_t(height), bytes.data());
}

// The per-pixel rule the row copy must match: PutPixel of each bitmap pixel.
std::vector<uint32_t> ReferenceBlit(const std::vector<uint32_t>& frame, int width, int height,
                                    const std::vector<uint32_t>& words, int32_t x, int32_t y)
{
    std::vector<uint32_t> out = frame;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Sums are made in 64 bits: a position of INT32_MAX plus a column would overflow 32
            // bits, and the model has to stay right for exactly those places.
            const int64_t fx = int64_t(x) + c;
            const int64_t fy = int64_t(y) + r;
            // Pixels outside the framebuffer are dropped one by one; nothing wraps to the next row
            // or the other side.
            if (fx >= 0 && fy >= 0 && fx < Frame.width && fy < Frame.height) {
                out[size_t(fy) * size_t(Frame.width) + size_t(fx)] = words[size_t(r) * size_t(width) + size_t(c)];
            }
        }
    }
    return out;
}

}  // namespace

using BitmapStoreTest = CommandStreamTest;

TEST_F(BitmapStoreTest, BlitMatchesThePerPixelRuleWhereverItLands)
{
    const int w = 24;
    const int h = 17;
    const std::vector<uint32_t> words = Pattern(w, h);
    Store(4, w, h, words);
    // For a 24 x 17 bitmap, x = -24 lies just outside on the left, while (-23, -16) leaves only
    // its last pixel, at (0, 0). The extreme values would overflow a clip computed carelessly in
    // 32 bits.
    const struct {
        int32_t x, y;
    } places[] = {
        {0, 0},
        {20, 15},
        {-10, -10},
        {-5, 20},
        {50, -8},
        {50, 40},
        {-23, -16},
        {63, 47},
        {-24, 0},
        {0, -17},
        {64, 0},
        {0, 48},
        {-20, -3},
        {INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, 0},
        {0, INT32_MAX},
    };
    for (const auto& at : places) {
        FillFramebuffer(kBackground);
        // The model starts from a copy of the current frame, so it must be taken after the fill
        // and before the blit.
        const std::vector<uint32_t> expected = ReferenceBlit(FramePixels(), w, h, words, at.x, at.y);
        BlitBitmap(4, at.x, at.y);
        EXPECT_EQ(FramePixels(), expected) << "at " << at.x << ", " << at.y;
    }

    // Larger than the framebuffer on every side.
    const std::vector<uint32_t> big = Pattern(100, 90);
    Store(5, 100, 90, big);
    FillFramebuffer(kBackground);
    // All four sides are cut at once: framebuffer pixel (0, 0) shows bitmap column 13 of row 21,
    // which is word 21 * 100 + 13 = 2113.
    const std::vector<uint32_t> expected = ReferenceBlit(FramePixels(), 100, 90, big, -13, -21);
    BlitBitmap(5, -13, -21);
    EXPECT_EQ(FramePixels(), expected);
}

TEST_F(BitmapStoreTest, BlitAtMinusTenShowsTheLowerRightPart)
{
    const std::vector<uint32_t> words = Pattern(64, 64);
    Store(0, 64, 64, words);
    FillFramebuffer(kBackground);
    BlitBitmap(0, -10, -10);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Pixel (0, 0) shows word 10 * 64 + 10 = 650. From column or row 54 on the bitmap has
            // run out, since 54 + 10 = 64, and the background must remain.
            const uint32_t expected = x < 54 && y < 54 ? words[size_t(y + 10) * 64 + size_t(x + 10)] : kBackground;
            ASSERT_EQ(PixelAt(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(BitmapStoreTest, ALoadReplacesTheWholeBitmap)
{
    // Loads print a log line each; capturing keeps them out of the test's output, and the text
    // itself is not examined here.
    testing::internal::CaptureStdout();
    RunPass(Cat({LoadCmd(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFF0000)),
                 LoadCmd(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004})}));
    testing::internal::GetCapturedStdout();
    FillFramebuffer(kBackground);
    RunPass(Cmd(OP_BLIT));
    const std::vector<uint32_t> frame = FramePixels();
    EXPECT_EQ(PixelAt(0, 0), 0xFF000001u);
    EXPECT_EQ(PixelAt(1, 0), 0xFF000002u);
    EXPECT_EQ(PixelAt(0, 1), 0xFF000003u);
    EXPECT_EQ(PixelAt(1, 1), 0xFF000004u);
    // Exactly four pixels may differ from the background, so nothing of the earlier 64 x 64 bitmap
    // is drawn.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), kBackground), kWidth * kHeight - 4);
    // The stored size shrinks too: 2 * 2 * 4 = 16 bytes, not the 16384 of the first load.
    EXPECT_EQ(FindBitmap(0)->pixels.size(), 16u);
}

// The same number of pixel bytes, even in another shape, is written over in place.
TEST_F(BitmapStoreTest, AReloadOfTheSameSizeKeepsItsStorage)
{
    // 8 x 4 and 4 x 8 both take 128 bytes, so only the shape changes.
    Store(5, 8, 4, Pattern(8, 4));
    const uint8_t* storage = FindBitmap(5)->pixels.data();
    const std::vector<uint32_t> other = Pattern(4, 8);
    Store(5, 4, 8, other);
    // Equal addresses show that the bytes were overwritten without a new allocation.
    ASSERT_EQ(FindBitmap(5)->pixels.data(), storage);
    EXPECT_EQ(FindBitmap(5)->width, 4);
    EXPECT_EQ(FindBitmap(5)->height, 8);
    EXPECT_EQ(std::memcmp(FindBitmap(5)->pixels.data(), other.data(), other.size() * 4), 0);
    FillFramebuffer(kBackground);
    BlitBitmap(5, 0, 0);
    // Word 31 is row 7, column 3 at the new width of 4 (7 * 4 + 3). Drawing with the old width
    // would put it elsewhere and also colour (4, 0).
    EXPECT_EQ(PixelAt(3, 7), other[31]);
    EXPECT_EQ(PixelAt(4, 0), kBackground);
}

TEST_F(BitmapStoreTest, TheSelectedIdChoosesWhatIsLoadedAndBlitted)
{
    testing::internal::CaptureStdout();
    // The first blit finds nothing under id 0, which is selected at the start. It must neither
    // draw nor create an entry, as the last check confirms.
    RunPass(Cat({Cmd(OP_BLIT), Cmd(OP_SELECT_BITMAP, {3}), LoadCmd(1, 1, {0xFF0A0B0C}), Cmd16(OP_MOVE, 5, 6)}));
    testing::internal::GetCapturedStdout();
    FillFramebuffer(kBackground);
    // The pen set in the earlier pass still holds, so both blits aim at (5, 6). Id 4 was not
    // loaded, so the first leaves the background.
    RunPass(Cat({Cmd(OP_SELECT_BITMAP, {4}), Cmd(OP_BLIT)}));
    EXPECT_EQ(PixelAt(5, 6), kBackground);
    RunPass(Cat({Cmd(OP_SELECT_BITMAP, {3}), Cmd(OP_BLIT)}));
    EXPECT_EQ(PixelAt(5, 6), 0xFF0A0B0Cu);
    EXPECT_EQ(Graphics.penX, 5);  // a blit leaves the pen where it was
    EXPECT_EQ(FindBitmap(0), nullptr);
}

TEST_F(BitmapStoreTest, AlphaIsCopiedNotBlended)
{
    // Both pixels have alpha 0. Blending would leave the background in place; a copy replaces it,
    // alpha included.
    Store(1, 2, 1, {0x00000000, 0x00FFFFFF});
    FillFramebuffer(kBackground);
    BlitBitmap(1, 0, 0);
    EXPECT_EQ(PixelAt(0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(1, 0), 0x00FFFFFFu);
}

TEST_F(BitmapStoreTest, EmptyBitmapsAreStoredAndDrawNothing)
{
    // Id 2 starts with real pixels, so the empty store has to replace them and not just be
    // ignored. A null pointer is accepted here because no bytes are to be copied.
    Store(2, 8, 8, Pattern(8, 8));
    StoreBitmap(2, 0, 10, nullptr);
    StoreBitmap(3, 10, 0, nullptr);
    for (uint32_t id : {2u, 3u}) {
        const Bitmap* bitmap = FindBitmap(id);
        // An empty bitmap is still an entry and keeps its sides, unlike an id that was not loaded,
        // for which FindBitmap gives null.
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->pixels.empty());
        FillFramebuffer(kBackground);
        BlitBitmap(id, 0, 0);
        EXPECT_EQ(FramePixels(), std::vector<uint32_t>(size_t(kWidth) * kHeight, kBackground));
    }
    EXPECT_EQ(FindBitmap(2)->height, 10);
}

TEST_F(BitmapStoreTest, AClearedStoreBlitsNothing)
{
    // 0 and 255 are the lowest and highest ids that fit in the one-byte operand of the select
    // command.
    Store(0, 2, 2, Pattern(2, 2));
    Store(255, 2, 2, Pattern(2, 2));
    ClearBitmapStore();
    EXPECT_EQ(FindBitmap(0), nullptr);
    EXPECT_EQ(FindBitmap(255), nullptr);
    FillFramebuffer(kBackground);
    BlitBitmap(0, 0, 0);
    BlitBitmap(255, 0, 0);
    EXPECT_EQ(FramePixels(), std::vector<uint32_t>(size_t(kWidth) * kHeight, kBackground));
}

TEST_F(BitmapStoreTest, TheTotalBoundRefusesALoadAndKeepsTheOldEntry)
{
    // Room for 100 pixel bytes; a replacement frees what it replaces.
    SetBitmapStoreBound(100);
    // The total tested is the current one minus the entry being replaced plus the new size.
    // Reaching the bound exactly is allowed; only going over it is refused.
    testing::internal::CaptureStdout();
    Store(0, 2, 2, Pattern(2, 2));  // 16
    Store(1, 4, 4, Pattern(4, 4));  // 64, total 80
    Store(2, 3, 3, Pattern(3, 3));  // 36 would make 116: refused
    Store(1, 5, 4, Pattern(5, 4));  // 80 replaces 64: total 96
    Store(1, 3, 8, Pattern(3, 8));  // 96 replacing 80 would make 112: refused
    Store(0, 1, 1, Pattern(1, 1));  // 4 replaces 16: total 84
    Store(2, 2, 2, Pattern(2, 2));  // 16 makes exactly 100
    const std::string log = testing::internal::GetCapturedStdout();

    ASSERT_NE(FindBitmap(0), nullptr);
    ASSERT_NE(FindBitmap(1), nullptr);
    ASSERT_NE(FindBitmap(2), nullptr);
    EXPECT_EQ(FindBitmap(0)->pixels.size(), 4u);
    // Still the 5 x 4 bitmap: the refused 3 x 8 load left both its shape and its 80 bytes alone.
    EXPECT_EQ(FindBitmap(1)->width, 5);
    EXPECT_EQ(FindBitmap(1)->pixels.size(), 80u);
    EXPECT_EQ(FindBitmap(2)->pixels.size(), 16u);
    // One line for each of the two refusals.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("refused"), std::string::npos) << log;

    // Emptying the store gives all the room back.
    ClearBitmapStore();
    // 5 * 5 * 4 = 100 bytes fills the bound exactly, so this succeeds only if clearing brought the
    // counted total back to 0.
    Store(9, 5, 5, Pattern(5, 5));
    EXPECT_NE(FindBitmap(9), nullptr);
}

// A load the store refuses is logged as refused and never as loaded, whether its pixels came
// through the buffer or were staged outside it; an accepted load keeps its line.
TEST_F(BitmapStoreTest, OnlyAStoredLoadIsLoggedAsLoaded)
{
    // stageFrom is the load size in bytes from which pixels are staged: the 16-byte load is staged
    // at 8. A bound of 15 is one byte too small for it.
    struct Case {
        const char* what;
        size_t stageFrom;
        size_t bound;
        const char* log;
    };
    const Case cases[] = {
        {"buffered, accepted", kStagedLoadFrom, kBitmapStoreBound, "Load Bitmap 4 WIDTH 2 HEIGHT 2 SIZE 16"},
        {"staged, accepted", 8, kBitmapStoreBound, "Load Bitmap 4 WIDTH 2 HEIGHT 2 SIZE 16"},
        {"buffered, refused", kStagedLoadFrom, 15, "Bitmap 4 of 16 bytes refused: the bitmaps would exceed 15 bytes\n"},
        {"staged, refused", 8, 15, "Bitmap 4 of 16 bytes refused: the bitmaps would exceed 15 bytes\n"},
    };
    const Bytes load = LoadCmd(2, 2, {1, 2, 3, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        SetStagedLoadFrom(c.stageFrom);
        SetBitmapStoreBound(c.bound);
        testing::internal::CaptureStdout();
        // Two pieces, so that a staged load really goes through the staging.
        RunPass(Cat({Cmd(OP_SELECT_BITMAP, {4}), Bytes(load.begin(), load.begin() + 9)}));
        // The first pass ended after 9 bytes: opcode, two sides and the first pixel. These are the
        // other 12 pixel bytes, so the log line can come only once the load is complete.
        RunPass(Bytes(load.begin() + 9, load.end()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        // Log and store must agree: the entry exists exactly in the cases that ran with the normal
        // bound.
        EXPECT_EQ(FindBitmap(4) != nullptr, c.bound == kBitmapStoreBound);
    }
    // The last case leaves the threshold at 8; it is put back so that later tests do not stage
    // small loads.
    SetStagedLoadFrom(kStagedLoadFrom);
}
