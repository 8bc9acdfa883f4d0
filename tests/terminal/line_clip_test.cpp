// The clipped line against the walk it replaced: the same pixels for end points anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "raster/framebuffer.h"
#include "raster/raster.h"

namespace {

constexpr uint32_t kInk = 0xFF00FF00;

// The walk as it was before clipping: every position, each tested against the frame.
void ReferenceLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
                   std::vector<uint32_t>& out)
{
    int64_t x = x0;
    int64_t y = y0;
    const int64_t dx = std::llabs(int64_t(x1) - x0);
    const int64_t dy = std::llabs(int64_t(y1) - y0);
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            out[size_t(y * width + x)] = kInk;
        }
        if (x == x1 && y == y1) {
            return;
        }
        const int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

struct Line {
    int32_t x0, y0, x1, y1;
};

class LineClipTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseHeapFramebuffer(); }

    // Draws each line alone on a blank frame and compares it with the reference.
    static void ExpectSamePixels(int32_t width, int32_t height, const std::vector<Line>& lines)
    {
        ASSERT_EQ(CreateHeapFramebuffer(width, height), 0);
        std::vector<uint32_t> expected(size_t(width) * size_t(height));
        int failures = 0;
        for (const Line& l : lines) {
            std::fill(expected.begin(), expected.end(), 0u);
            FillFramebuffer(0u);
            ReferenceLine(l.x0, l.y0, l.x1, l.y1, width, height, expected);
            DrawLine(l.x0, l.y0, l.x1, l.y1, kInk);
            if (!std::equal(expected.begin(), expected.end(), Frame.pixels) && ++failures <= 5) {
                ADD_FAILURE() << width << "x" << height << ": (" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1
                              << ")";
            }
        }
        EXPECT_EQ(failures, 0);
    }
};

// End points from one of several reaches: at the frame's edges, anywhere a 16-bit program can
// send, the 16-bit extremes themselves, and beyond them. Far lines mostly miss a small frame,
// so most of them are aimed: from a far point to a near one, or through a near one to its
// mirror image, which lies beyond 16 bits.
class EndPoints {
public:
    EndPoints(int32_t width, int32_t height, uint32_t seed) : width(width), height(height), random(seed) {}

    Line Next(int reach)
    {
        const Line far{Coordinate(reach, width), Coordinate(reach, height), Coordinate(reach, width),
                       Coordinate(reach, height)};
        const int32_t nearX = Coordinate(0, width);
        const int32_t nearY = Coordinate(0, height);
        switch (reach == 0 ? 0 : Between(0, 2)) {
        case 1: return {far.x0, far.y0, nearX, nearY};
        case 2: return {far.x0, far.y0, 2 * nearX - far.x0, 2 * nearY - far.y0};
        default: return far;
        }
    }

private:
    int32_t Coordinate(int reach, int32_t size)
    {
        switch (reach) {
        case 0: return Between(-4, size + 4);
        case 1: return Between(-32768, 32767);
        case 2: return Pick({-32768, -32767, 32766, 32767, 0, size - 1, size});
        default: return Between(-(1 << 20), 1 << 20);
        }
    }

    int32_t Between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }

    int32_t Pick(std::initializer_list<int32_t> values)
    {
        return values.begin()[Between(0, int32_t(values.size()) - 1)];
    }

    int32_t width, height;
    std::mt19937 random;
};

std::vector<Line> Table(int32_t width, int32_t height, int reach, int count, uint32_t seed)
{
    EndPoints points(width, height, seed);
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(points.Next(reach));
    }
    return lines;
}

}  // namespace

TEST_F(LineClipTest, NearEndPointsGiveTheWalkedPixelsOnFramesOfEveryShape)
{
    const int32_t sizes[][2] = {{1, 1}, {1, 5}, {6, 1}, {2, 3}, {7, 5}, {32, 24}, {64, 48}};
    for (const auto& size : sizes) {
        ExpectSamePixels(size[0], size[1], Table(size[0], size[1], 0, 20000, uint32_t(size[0] * 97 + size[1])));
    }
}

TEST_F(LineClipTest, FarAndExtremeEndPointsGiveTheWalkedPixels)
{
    for (int reach : {1, 2}) {
        ExpectSamePixels(32, 24, Table(32, 24, reach, 1500, 11 + uint32_t(reach)));
        ExpectSamePixels(5, 3, Table(5, 3, reach, 300, 21 + uint32_t(reach)));
        ExpectSamePixels(800, 400, Table(800, 400, reach, 100, 31 + uint32_t(reach)));
    }
}

TEST_F(LineClipTest, EndPointsBeyondSixteenBitsGiveTheWalkedPixels)
{
    ExpectSamePixels(64, 48, Table(64, 48, 3, 120, 41));
}

// Spans of 2^32 need the wide arithmetic; the reference would take seconds, so these are
// worked out by hand: a line through the frame at a constant offset from its axis.
TEST_F(LineClipTest, SpansOfTheWholeIntegerRangeCrossTheFrameWhereTheyShould)
{
    const int32_t low = INT32_MIN;
    const int32_t high = INT32_MAX;
    struct Case {
        Line line;
        bool (*expected)(int x, int y);
    };
    const Case cases[] = {
        {{low, low, high, high}, [](int x, int y) { return x == y; }},
        {{high, high, low, low}, [](int x, int y) { return x == y; }},
        {{low, 5, high, 5}, [](int, int y) { return y == 5; }},
        // One step across 2^32 - 1 along: taken at the middle, which falls between -1 and 0.
        {{0, low, 1, high}, [](int x, int) { return x == 1; }},
        {{low, 0, high, 1}, [](int, int y) { return y == 1; }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CreateHeapFramebuffer(32, 24), 0);
        DrawLine(c.line.x0, c.line.y0, c.line.x1, c.line.y1, kInk);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(Frame.pixels[y * 32 + x] == kInk, c.expected(x, y))
                    << "(" << c.line.x0 << "," << c.line.y0 << ")-(" << c.line.x1 << "," << c.line.y1 << ") at " << x
                    << "," << y;
            }
        }
    }
}

TEST_F(LineClipTest, FramesWithoutAreaTakeNoPixel)
{
    uint32_t sentinel[4] = {1, 2, 3, 4};
    const Framebuffer empties[] = {{0, 4, sentinel}, {4, 0, sentinel}, {0, 0, sentinel}, {-3, 2, sentinel}};
    for (const Framebuffer& empty : empties) {
        Frame = empty;
        DrawLine(-5, -5, 5, 5, kInk);
        DrawLine(0, 0, 0, 0, kInk);
        EXPECT_EQ(sentinel[0], 1u);
        EXPECT_EQ(sentinel[3], 4u);
    }
    Frame = {};
}
