/*
 * Keeps the clock and its check interval in two unsynchronized globals that SetWorkClock replaces
 * as a pair.
 */
#include "stream/work_clock.h"

#include <chrono>

namespace {

int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WorkClock current = SteadyNow;
uint64_t interval = kWorkCheckInterval;

}  // namespace

int64_t WorkClockNow()
{
    return current();
}

uint64_t WorkCheckInterval()
{
    return interval;
}

void SetWorkClock(WorkClock replacement, uint64_t checkInterval)
{
    current = replacement == nullptr ? SteadyNow : replacement;
    // With a null replacement checkInterval is ignored: SetWorkClock(nullptr, 5) leaves 65536, not
    // 5.
    interval = replacement == nullptr ? kWorkCheckInterval : checkInterval;
}
