#include "raster/raster.h"

#include "raster/framebuffer.h"
#include "raster/wide_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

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
    MarkFrameChanged();
}

// Largest r with r * r <= n; the double estimate is corrected exactly. Comparing r with n / r
// instead of r * r with n cannot overflow.
uint64_t IntegerSqrt(uint64_t n)
{
    uint64_t r = std::min<uint64_t>(uint64_t(std::sqrt(double(n))), 0xFFFFFFFFu);
    while (r > 0 && r > n / r) {
        --r;
    }
    while (r + 1 <= n / (r + 1)) {
        ++r;
    }
    return r;
}

// Largest |dx| in row dy of the ellipse: dx^2*ry^2 <= rx^2*(ry^2 - dy^2), for |dy| <= ry.
// Radii are below 2^31, so every square fits 64 bits and only the products need 128.
uint64_t EllipseHalfWidth(uint64_t rx, uint64_t ry, uint64_t dy)
{
    if (ry == 0) {
        return rx;
    }
    const uint64_t rowSpan = ry * ry - dy * dy;
    const Wide budget = Multiply(rx * rx, rowSpan);
    // dx^2 is an integer, so comparing it with the floor of the quotient is exact.
    // 16-bit radii keep the budget within 64 bits, where division is several times cheaper.
    if (budget.high == 0) {
        return IntegerSqrt(budget.low / (ry * ry));
    }
    // Larger radii: a double estimate, corrected by exact comparisons of the products.
    uint64_t dx = std::min<uint64_t>(rx, uint64_t(double(rx) * std::sqrt(double(rowSpan) / double(ry * ry))));
    while (dx > 0 && !AtMost(Multiply(dx * dx, ry * ry), budget)) {
        --dx;
    }
    while (dx < rx && AtMost(Multiply((dx + 1) * (dx + 1), ry * ry), budget)) {
        ++dx;
    }
    return dx;
}

}  // namespace

void FillFramebuffer(uint32_t colour)
{
    if (Frame.pixels == nullptr || Frame.width <= 0 || Frame.height <= 0) {
        return;
    }
    std::fill(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height), colour);
    MarkFrameChanged();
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
