// Timing for a benchmark's ratio against its physical limit, measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// Best of several rounds of repeating work for a few milliseconds: seconds per call, the
// least disturbed estimate on a shared machine.
template <class F>
double BestSecondsPerCall(F&& work)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const auto start = Clock::now();
        auto now = start;
        while (now - start < std::chrono::milliseconds(20)) {
            work();
            benchmark::ClobberMemory();
            ++calls;
            now = Clock::now();
        }
        best = std::min(best, std::chrono::duration<double>(now - start).count() / calls);
    }
    return best;
}
