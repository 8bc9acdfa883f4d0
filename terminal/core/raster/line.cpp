// The line's error walk, clipped before it loops. Seen along its major axis (the one with the
// larger distance D; x when the distances tie) the walk steps that axis on every step and the
// minor one (distance d) when twice the error is below D, starting from error D - d. Step n
// therefore stands at minor offset c(n) = floor((2*n*d + D - 1) / (2*D)) with error
// D - d - n*d + c(n)*D: twice the error stays within [D - 2*d, 3*D - 2*d). For a y-major walk
// the error is the negated one, which obeys the same rules. So the first and last visible
// steps and the error at the first are found by arithmetic, and the loop between them sets
// exactly the pixels of the whole walk that lie inside, with no test per pixel.
#include "raster/raster.h"

#include <algorithm>
#include <cstdlib>

#include "raster/framebuffer.h"
#include "raster/wide_math.h"

namespace {

struct Axis {
    int64_t start;
    int64_t step;  // +1 or -1
    int32_t size;  // of the framebuffer along this axis
    uint64_t distance;
    int64_t unit;  // index change of one pixel along the axis
};

// Closed range of steps; empty when first > last.
struct Steps {
    int64_t first;
    int64_t last;
};

Steps Intersect(Steps a, Steps b)
{
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// Offsets k along the axis with start + step * k inside the framebuffer.
Steps Inside(const Axis& axis)
{
    if (axis.step > 0) {
        return {-axis.start, axis.size - 1 - axis.start};
    }
    return {axis.start - (axis.size - 1), axis.start};
}

uint64_t MinorOffset(uint64_t n, uint64_t major, uint64_t minor)
{
    return MulAddDiv(2 * n, minor, major - 1, 2 * major);
}

// Steps n in [0, major] whose minor offset lies within offsets (itself within [0, minor]).
Steps StepsWithMinorIn(Steps offsets, uint64_t major, uint64_t minor)
{
    Steps steps{0, int64_t(major)};
    if (offsets.first > 0) {
        // Smallest n with c(n) >= J: (2*J - 1) * D + 1 <= 2*n*d.
        steps.first = int64_t(MulAddDiv(2 * uint64_t(offsets.first) - 1, major, 2 * minor, 2 * minor));
    }
    if (offsets.last < int64_t(minor)) {
        // Largest n with c(n) <= J: 2*n*d <= (2*J + 1) * D.
        steps.last = int64_t(MulAddDiv(2 * uint64_t(offsets.last) + 1, major, 0, 2 * minor));
    }
    return steps;
}

void Walk(const Axis& major, const Axis& minor, uint32_t colour)
{
    const uint64_t D = major.distance;
    const uint64_t d = minor.distance;
    const Steps minorOffsets = Intersect(Inside(minor), {0, int64_t(d)});
    if (minorOffsets.first > minorOffsets.last) {
        return;
    }
    const Steps steps = Intersect(Intersect(Inside(major), {0, int64_t(D)}), StepsWithMinorIn(minorOffsets, D, d));
    if (steps.first > steps.last) {
        return;
    }
    const uint64_t n = uint64_t(steps.first);
    const uint64_t c = D == 0 ? 0 : MinorOffset(n, D, d);
    // n*d - c*D is small whatever the factors; unsigned arithmetic wraps to it exactly.
    const int64_t error = int64_t(D - d) - int64_t(n * d - c * D);
    const int64_t majorStart = major.start + major.step * int64_t(n);
    const int64_t minorStart = minor.start + minor.step * int64_t(c);
    int64_t at = majorStart * major.unit + minorStart * minor.unit;
    const int64_t majorStride = major.step * major.unit;
    const int64_t minorStride = minor.step * minor.unit;
    // Kept as 2 * error - D, the minor step is taken when it is negative. Its sign as a mask
    // replaces the branch, which would mispredict on every slope that is not nearly straight.
    int64_t twice = 2 * error - int64_t(D);
    const int64_t afterMajor = -2 * int64_t(d);
    const int64_t afterMinor = 2 * int64_t(D);
    uint32_t* const pixels = Frame.pixels;
    for (int64_t left = steps.last - steps.first;; --left) {
        pixels[at] = colour;
        if (left == 0) {
            break;
        }
        const int64_t minorMask = twice >> 63;
        twice = (twice + afterMajor) + (afterMinor & minorMask);
        at += majorStride + (minorStride & minorMask);
    }
    MarkFrameChanged();
}

}  // namespace

void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (Frame.pixels == nullptr || Frame.width <= 0 || Frame.height <= 0) {
        return;
    }
    // 64-bit so that differences of any two 32-bit points cannot overflow.
    const int64_t sx = x0 < x1 ? 1 : -1;
    const int64_t sy = y0 < y1 ? 1 : -1;
    const Axis x{x0, sx, Frame.width, uint64_t(std::llabs(int64_t(x1) - x0)), 1};
    const Axis y{y0, sy, Frame.height, uint64_t(std::llabs(int64_t(y1) - y0)), Frame.width};
    if (x.distance >= y.distance) {
        Walk(x, y, colour);
    } else {
        Walk(y, x, colour);
    }
}
