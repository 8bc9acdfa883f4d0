// Lines against SDL2's software renderer drawing the same table into a surface of the same
// size, timed in the same run: end points inside 800 x 400, and end points near ±32767 whose
// lines cross it. speedup_vs_sdl is SDL's time over ours (above 1: we are faster).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "best_seconds.h"
#include "raster/framebuffer.h"
#include "raster/raster.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 400;

struct Line {
    int32_t x0, y0, x1, y1;
};

// Inside: uniform end points. Far: one end near a corner of the 16-bit plane, the other near
// the opposite one, through a random point of the frame.
std::vector<Line> Table(bool far)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> x(0, kWidth - 1), y(0, kHeight - 1), edge(32000, 32767);
    std::vector<Line> lines(1024);
    for (Line& l : lines) {
        if (!far) {
            l = {x(random), y(random), x(random), y(random)};
            continue;
        }
        const int32_t px = x(random), py = y(random);
        const int32_t sx = random() % 2 ? 1 : -1, sy = random() % 2 ? 1 : -1;
        l = {sx * edge(random), sy * edge(random), 0, 0};
        // Mirrored through (px, py), clamped to 16 bits.
        l.x1 = std::clamp(2 * px - l.x0, -32768, 32767);
        l.y1 = std::clamp(2 * py - l.y0, -32768, 32767);
    }
    return lines;
}

struct Sdl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    Sdl()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface == nullptr ? nullptr : SDL_CreateSoftwareRenderer(surface);
        if (renderer != nullptr) {
            SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        }
    }
    ~Sdl()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void CompareLines(benchmark::State& state, bool far)
{
    const std::vector<Line> lines = Table(far);
    CreateHeapFramebuffer(kWidth, kHeight);
    Sdl sdl;
    if (sdl.renderer == nullptr) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    auto ours = [&] {
        for (const Line& l : lines) {
            DrawLine(l.x0, l.y0, l.x1, l.y1, 0xFF00FF00);
        }
        benchmark::ClobberMemory();
    };
    // Flushed each round, so SDL's queued commands are really drawn.
    auto theirs = [&] {
        for (const Line& l : lines) {
            SDL_RenderDrawLine(sdl.renderer, l.x0, l.y0, l.x1, l.y1);
        }
        SDL_RenderFlush(sdl.renderer);
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        ours();
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * double(lines.size()),
                                                   benchmark::Counter::kIsRate);
    const double sdlSeconds = BestSecondsPerCall(theirs);
    const double ourSeconds = BestSecondsPerCall(ours);
    state.counters["sdl_ns/line"] = 1e9 * sdlSeconds / double(lines.size());
    state.counters["ns/line"] = 1e9 * ourSeconds / double(lines.size());
    state.counters["speedup_vs_sdl"] = sdlSeconds / ourSeconds;
}

void BM_LinesInside(benchmark::State& state)
{
    CompareLines(state, false);
}
BENCHMARK(BM_LinesInside)->Unit(benchmark::kMicrosecond);

void BM_LinesFromFarEndPoints(benchmark::State& state)
{
    CompareLines(state, true);
}
BENCHMARK(BM_LinesFromFarEndPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
