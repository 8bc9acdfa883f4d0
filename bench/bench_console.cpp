// RenderConsole on the start-up framebuffer (800 x 400) with 1 KB, 1 MB and 100 MB of console
// text. A frame must cost the visible cells, not the text: the three times should be flat.
// The physical limit is a std::fill of the framebuffer's pixels, timed in the same run; each
// case reports its frame time as a multiple of it (vs_fill).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "raster/framebuffer.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 400;

enum Shape { kLines, kOneLine, kLineBreaks };

// Shell-like output (lines of 120 bytes, wider than the 80 columns on view), one endless line,
// or nothing but line breaks: the three ways a long text can defeat a naive walk.
std::string Line(Shape shape)
{
    std::string line;
    for (int i = 0; i < 119 && shape != kLineBreaks; ++i) {
        line += char(' ' + (i * 7) % 95);
    }
    if (shape != kOneLine) {
        line += '\n';
    }
    return line;
}

void FillConsole(size_t bytes, Shape shape)
{
    ClearConsole();
    const std::string line = Line(shape);
    std::string piece;
    while (piece.size() < 65536) {
        piece += line;
    }
    // Whole pieces the size of a pipe read, as the pump appends them.
    for (size_t added = 0; added < bytes; added += piece.size()) {
        AppendConsole(std::string_view(piece).substr(0, std::min(piece.size(), bytes - added)));
    }
}

// Seconds per std::fill of the whole framebuffer, the floor under any full repaint.
double FillSeconds()
{
    const size_t count = size_t(Frame.width) * size_t(Frame.height);
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::fill(Frame.pixels, Frame.pixels + count, 0xFF000000u + uint32_t(i));
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRounds;
}

void RenderConsoleFrame(benchmark::State& state)
{
    CreateHeapFramebuffer(kWidth, kHeight);
    FillConsole(size_t(state.range(0)), Shape(state.range(1)));
    InputLine = "dir";
    cursor = 3;
    CommandRunning = false;
    const double fill = FillSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RenderConsole();
        benchmark::ClobberMemory();
        ++FrameCounter;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double frame = spent.count() / double(state.iterations());
    state.counters["text_bytes"] = double(ConsoleContents().size());
    state.counters["fill_us"] = fill * 1e6;
    state.counters["frame_us"] = frame * 1e6;
    state.counters["vs_fill"] = frame / fill;
}

}  // namespace

BENCHMARK(RenderConsoleFrame)
    ->ArgsProduct({{1 << 10, 1 << 20, 100 << 20}, {kLines, kOneLine, kLineBreaks}})
    ->ArgNames({"bytes", "shape"})
    ->Unit(benchmark::kMicrosecond);
