#include "raster/raster.h"

#include "raster/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Wide = unsigned __int128;

// Half-open range [begin, end) of one axis after clipping; empty when begin >= end.
struct Span {
    int64_t begin;
    int64_t end;
};

Span ClipSpan(int64_t first, int64_t last, int32_t size)
{
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last + 1, size)};
}

// Writes one horizontal run that is already inside the framebuffer; a plain fill vectorises.
void FillRow(int64_t y, Span columns, uint32_t colour)
{
    uint32_t* row = Frame.pixels + size_t(y) * size_t(Frame.width);
    std::fill(row + columns.begin, row + columns.end, colour);
}

// Largest r with r * r <= n; the double estimate is corrected exactly.
uint64_t IntegerSqrt(uint64_t n)
{
    uint64_t r = uint64_t(std::sqrt(double(n)));
    while (Wide(r) * r > n) {
        --r;
    }
    while (Wide(r + 1) * (r + 1) <= n) {
        ++r;
    }
    return r;
}

// Largest |dx| in row dy of the ellipse: dx^2*ry^2 <= rx^2*(ry^2 - dy^2), for |dy| <= ry.
uint64_t EllipseHalfWidth(uint64_t rx, uint64_t ry, uint64_t dy)
{
    if (ry == 0) {
        return rx;
    }
    const Wide budget = Wide(rx * rx) * (ry * ry - dy * dy);
    // dx^2 is an integer, so comparing it with the floor of the quotient is exact.
    // 16-bit radii keep the budget within 64 bits, where division is several times cheaper.
    if (uint64_t(budget >> 64) == 0) {
        return IntegerSqrt(uint64_t(budget) / (ry * ry));
    }
    return IntegerSqrt(uint64_t(budget / (ry * ry)));
}

}  // namespace

void FillFramebuffer(uint32_t colour)
{
    if (Frame.pixels == nullptr || Frame.width <= 0 || Frame.height <= 0) {
        return;
    }
    std::fill(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height), colour);
}

void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    // 64-bit so that differences of any two 32-bit points cannot overflow.
    int64_t x = x0;
    int64_t y = y0;
    const int64_t dx = std::llabs(int64_t(x1) - x0);
    const int64_t dy = std::llabs(int64_t(y1) - y0);
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    for (;;) {
        PutPixel(int32_t(x), int32_t(y), colour);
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

void FillRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (Frame.pixels == nullptr || w <= 0 || h <= 0) {
        return;
    }
    const Span columns = ClipSpan(x, int64_t(x) + w - 1, Frame.width);
    const Span rows = ClipSpan(y, int64_t(y) + h - 1, Frame.height);
    if (columns.begin >= columns.end) {
        return;
    }
    for (int64_t row = rows.begin; row < rows.end; ++row) {
        FillRow(row, columns, colour);
    }
}

void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour)
{
    if (Frame.pixels == nullptr || rx < 0 || ry < 0) {
        return;
    }
    // Only the rows of the bounding box that are visible; each gets its exact span.
    const Span rows = ClipSpan(int64_t(cy) - ry, int64_t(cy) + ry, Frame.height);
    for (int64_t row = rows.begin; row < rows.end; ++row) {
        const uint64_t dy = uint64_t(std::llabs(row - cy));
        const int64_t half = int64_t(EllipseHalfWidth(uint64_t(rx), uint64_t(ry), dy));
        const Span columns = ClipSpan(cx - half, cx + half, Frame.width);
        if (columns.begin < columns.end) {
            FillRow(row, columns, colour);
        }
    }
}
