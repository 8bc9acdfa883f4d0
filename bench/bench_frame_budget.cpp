// The frame's budgeted pass on floods whose every byte is costly: clears, lines to far end
// points, huge ellipses. Each pass should stop close to its budget: vs_budget is the longest
// pass over the budget (1 would be exactly on time), pass_ms the mean pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "console/command_lifecycle.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/interpreter.h"
#include "stream_bytes.h"

namespace {

void BM_BudgetedPassOnAFlood(benchmark::State& state)
{
    CreateHeapFramebuffer(800, 400);
    ResetGraphicsState();
    ClearBitmapStore();
    // One byte repeated: OP_LINE and OP_ELLIPSE then read their operands from the same bytes.
    const Bytes flood(size_t{1} << 20, uint8_t(state.range(0)));
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        if (PendingCommandBytes() < flood.size() / 2) {
            AppendCommandBytes(flood.data(), flood.size());
        }
        int64_t budget = kFrameWorkBudget;
        const auto start = std::chrono::steady_clock::now();
        InterpretCommandsWithin(budget);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
        total += seconds;
    }
    state.counters["pass_ms"] = 1e3 * total / double(state.iterations());
    state.counters["vs_budget"] = longest / (double(kFrameWorkBudget) * 1e-9);
}
BENCHMARK(BM_BudgetedPassOnAFlood)
    ->Arg(OP_CLEAR)
    ->Arg(OP_LINE)
    ->Arg(OP_ELLIPSE)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
