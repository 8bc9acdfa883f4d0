// The interpreter's throughput and the blit, each against the physical limit measured in the
// same run: a memcpy of the same stream bytes, and a memcpy of the blitted rows.
// vs_limit is our time over the limit's time (1 would be as fast as copying).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "best_seconds.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"
#include "stream/interpreter.h"
#include "quorvane_protocol.h"
#include "silent_stdout.h"
#include "stream_bytes.h"

namespace {

// What a game-like client sends: colours, moves, short lines, small boxes and discs, a word
// of text and 8 x 8 blits, spread over an 800 x 400 window. Sound commands are left out:
// each one prints a log line, which would measure the console, not the interpreter.
Bytes MixedStream(size_t atLeast)
{
    Bytes out;
    for (int k = 0; out.size() < atLeast; ++k) {
        const int x = (k * 37) % 780;
        const int y = (k * 53) % 380;
        Append(out,
               {Cmd(OP_COLOR, {uint8_t(k), uint8_t(k >> 3), 0x80, 0xFF}), Cmd16(OP_MOVE, x, y),
                Cmd16(OP_LINE, x + 9, y + 4), Cmd16(OP_RECT, 4, 3), Cmd16(OP_ELLIPSE, 2, 2),
                Cmd(OP_SELECT_BITMAP, {uint8_t(k % 4)}), Cmd(OP_BLIT), TextCmd("abc"), Cmd(OP_SCALE, {1}), Cmd(0x0C)});
    }
    return out;
}

// Commands that only change state: what parsing and dispatch cost without drawing.
Bytes StateOnlyStream(size_t atLeast)
{
    Bytes out;
    for (int k = 0; out.size() < atLeast; ++k) {
        Append(out,
               {Cmd(OP_COLOR, {uint8_t(k), 0x20, 0x40, 0xFF}), Cmd16(OP_MOVE, k % 800, k % 400),
                Cmd(OP_SELECT_BITMAP, {uint8_t(k)}), Cmd(OP_SCALE, {1}), Cmd(0x0C), Cmd16(OP_AUDIO_MASTER, 100, 256)});
    }
    return out;
}

// What a sprite-heavy client sends each frame: a 64 x 64 bitmap loaded afresh, then blitted,
// a thousand times.
Bytes LoadAndBlitFrame()
{
    Bytes out;
    const std::vector<uint32_t> pixels(64 * 64, 0xFF336699);
    for (int k = 0; k < 1000; ++k) {
        Append(out, {Cmd(OP_SELECT_BITMAP, {uint8_t(k % 4)}), LoadCmd(64, 64, pixels),
                     Cmd16(OP_MOVE, (k * 37) % 736, (k * 53) % 336), Cmd(OP_BLIT)});
    }
    return out;
}

void PrepareWindow()
{
    CreateHeapFramebuffer(800, 400);
    ResetGraphicsState();
    ClearBitmapStore();
    std::vector<uint8_t> pixels(8 * 8 * 4, 0x7F);
    for (uint32_t id = 0; id < 4; ++id) {
        StoreBitmap(id, 8, 8, pixels.data());
    }
}

// 1 MiB of stream handed over whole (chunk 0) or in pump-sized chunks with a pass after each.
void InterpretStream(benchmark::State& state, const Bytes& stream)
{
    PrepareWindow();
    const size_t chunk = state.range(0) == 0 ? stream.size() : size_t(state.range(0));
    auto interpret = [&] {
        for (size_t start = 0; start < stream.size(); start += chunk) {
            AppendCommandBytes(stream.data() + start, std::min(chunk, stream.size() - start));
            InterpretCommands();
        }
    };
    const SilentStdout quiet;
    Bytes copy(stream.size());
    auto limit = [&] {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        interpret();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["vs_limit"] = BestSecondsPerCall(interpret) / BestSecondsPerCall(limit);
}

void BM_InterpretMixedStream(benchmark::State& state)
{
    InterpretStream(state, MixedStream(size_t{1} << 20));
}
BENCHMARK(BM_InterpretMixedStream)->Arg(0)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_InterpretStateOnlyStream(benchmark::State& state)
{
    InterpretStream(state, StateOnlyStream(size_t{1} << 20));
}
BENCHMARK(BM_InterpretStateOnlyStream)->Arg(0)->Arg(4096)->Unit(benchmark::kMicrosecond);

// One frame's 1000 loads and blits, whole (as qvrender takes them) or in the pump's chunks of
// 65534 bytes with a pass after each; frames/s is the frame rate the core alone would allow.
void BM_LoadAndBlit1000PerFrame(benchmark::State& state)
{
    InterpretStream(state, LoadAndBlitFrame());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadAndBlit1000PerFrame)->Arg(0)->Arg(65534)->Unit(benchmark::kMillisecond);

// A 64 x 64 blit inside the window against copying its 64 rows of 256 bytes.
void BM_Blit64(benchmark::State& state)
{
    PrepareWindow();
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t(i * 7);
    }
    StoreBitmap(9, 64, 64, pixels.data());
    const int32_t x = int32_t(state.range(0));
    const int32_t y = int32_t(state.range(1));
    auto blit = [&] {
        BlitBitmap(9, x, y);
        benchmark::ClobberMemory();
    };
    auto limit = [&] {
        for (int row = 0; row < 64; ++row) {
            std::memcpy(Frame.pixels + size_t(100 + row) * 800 + 100, pixels.data() + row * 256, 256);
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        blit();
    }
    state.counters["vs_limit"] = BestSecondsPerCall(blit) / BestSecondsPerCall(limit);
}
// Wholly inside, and straddling the top-left corner (54 x 54 visible, same limit).
BENCHMARK(BM_Blit64)->Args({100, 100})->Args({-10, -10})->Unit(benchmark::kNanosecond);

}  // namespace
