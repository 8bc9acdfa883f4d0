// Raster speed against the physical limit measured in the same run: writing the framebuffer's
// pixels with std::fill. Each benchmark reports its ratio to that limit (or to a clear) as a
// counter; 1.0 means as fast as the plain memory fill.
#include "best_seconds.h"
#include "raster/font.h"
#include "raster/framebuffer.h"
#include "raster/raster.h"
#include "stream/graphics_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 400;
// Both divisions are exact, 800 / 10 = 80 and 400 / 20 = 20, so a screenful of cells leaves no
// uncovered strip and can be compared with a clear.
constexpr int kColumns = kWidth / kGlyphWidth;
constexpr int kRows = kHeight / kGlyphHeight;

// Frame and Graphics are process-wide, so each benchmark calls this before it draws or times
// anything; PlainFill and the drawing calls then work on an 800 x 400 frame.
void MakeFrame()
{
    CreateHeapFramebuffer(kWidth, kHeight);
    ResetGraphicsFields();
}

void PlainFill()
{
    // Width is widened to size_t before the multiplication, so the pixel count is not formed in
    // 32-bit arithmetic.
    std::fill(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height), 0xFF102030u);
}

// One screenful of glyph cells, every cell fully inside: 80 x 20 cells on 800 x 400.
void FillScreenWithText()
{
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // The character runs through codes 33 to 126 and wraps: row 1, column 14 is cell 94,
            // and 94 % 94 = 0 gives 33 again. Neighbouring cells therefore differ and none is a
            // space.
            DrawGlyph(column * kGlyphWidth, row * kGlyphHeight, uint8_t(33 + (row * kColumns + column) % 94),
                      0xFFC0C0C0);
        }
    }
}

// Called after the state loop, so its own timing stays out of the reported iterations. Each
// function gets five rounds of at least 20 ms and the best round counts; a result of 2 means the
// subject takes twice as long as the limit.
void ReportRatio(benchmark::State& state, const char* name, const std::function<void()>& subject,
                 const std::function<void()>& limit)
{
    const double subjectSeconds = BestSecondsPerCall(subject);
    const double limitSeconds = BestSecondsPerCall(limit);
    state.counters[name] = subjectSeconds / limitSeconds;
}

void BM_PlainFillLimit(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        PlainFill();
        benchmark::ClobberMemory();
    }
    // Four bytes per pixel, so one iteration counts 800 * 400 * 4 = 1,280,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_Clear(benchmark::State& state)
{
    MakeFrame();
    uint32_t colour = 0;
    for (auto _ : state) {
        // The colour changes with each pass, so successive clears never store the value already
        // there; the unsigned counter may wrap harmlessly.
        FillFramebuffer(colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    ReportRatio(
        state, "clear/fill", [] { FillFramebuffer(0xFF405060); }, PlainFill);
}

void BM_EllipseHugeAtCentre(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        FillEllipse(kWidth / 2, kHeight / 2, 65535, 65535, 0xFF00FF00);
        benchmark::ClobberMemory();
    }
    ReportRatio(
        state, "ellipse/clear", [] { FillEllipse(kWidth / 2, kHeight / 2, 65535, 65535, 0xFF00FF00); },
        [] { FillFramebuffer(0xFF405060); });
}

void BM_EllipseDiscInside(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        // Taken as radii, 199 around row 200 spans rows 1 to 399, so the disc stays within the
        // frame.
        FillEllipse(kWidth / 2, kHeight / 2, 199, 199, 0xFF00FF00);
        benchmark::ClobberMemory();
    }
}

void BM_RectangleHuge(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        // The far edge is -32768 + 65535 = 32767, so the rectangle spans the signed 16-bit range
        // and covers the whole frame, which makes a clear the matching limit.
        FillRectangle(-32768, -32768, 65535, 65535, 0xFF0000FF);
        benchmark::ClobberMemory();
    }
    ReportRatio(
        state, "rect/clear", [] { FillRectangle(-32768, -32768, 65535, 65535, 0xFF0000FF); },
        [] { FillFramebuffer(0xFF405060); });
}

void BM_GlyphCells(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        FillScreenWithText();
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * kColumns * kRows,
                                                   benchmark::Counter::kIsRate);
    // A screenful of cells covers exactly the pixels of one clear.
    ReportRatio(state, "text/clear", FillScreenWithText, [] { FillFramebuffer(0xFF405060); });
}

void BM_DrawStringLines(benchmark::State& state)
{
    MakeFrame();
    std::string page;
    for (int row = 0; row < kRows; ++row) {
        // Each row is 80 letters and a line break, so the page is 20 * 81 = 1620 bytes and fits
        // the uint16_t length passed to DrawString.
        page += std::string(kColumns, char('A' + row % 26)) + "\n";
    }
    for (auto _ : state) {
        // The text starts at the pen, so it goes back to the top left before each pass to keep
        // every iteration drawing the same page.
        Graphics.penX = 0;
        Graphics.penY = 0;
        DrawString(reinterpret_cast<const uint8_t*>(page.data()), uint16_t(page.size()));
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * kColumns * kRows,
                                                   benchmark::Counter::kIsRate);
}

// A long console mostly below the frame: the early reject should make those cells nearly free.
void BM_GlyphCellsBelowFrame(benchmark::State& state)
{
    MakeFrame();
    for (auto _ : state) {
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Rows start at y = 400, one past the last visible row, and go down a pixel per cell:
            // i = 81 gives x = 10, y = 481.
            DrawGlyph(i % kColumns * kGlyphWidth, kHeight + i, 'x', 0xFFC0C0C0);
        }
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(double(state.iterations()) * kColumns * kRows,
                                                   benchmark::Counter::kIsRate);
}

}  // namespace

// Registered first, so its bytes per second appear right before those of BM_Clear, which counts
// the same bytes.
BENCHMARK(BM_PlainFillLimit);
BENCHMARK(BM_Clear);
BENCHMARK(BM_EllipseHugeAtCentre);
BENCHMARK(BM_EllipseDiscInside);
BENCHMARK(BM_RectangleHuge);
BENCHMARK(BM_GlyphCells);
BENCHMARK(BM_DrawStringLines);
BENCHMARK(BM_GlyphCellsBelowFrame);
