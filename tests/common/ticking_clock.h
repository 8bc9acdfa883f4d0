// A work clock that moves one millisecond every time it is read, so a budgeted pass stops after
// as many readings as its budget has milliseconds, the same on every machine and under load.
#pragma once
#include <cstdint>

#include "stream/work_clock.h"

inline int64_t tickingNow = 0;

inline int64_t TickingClock()
{
    return tickingNow += 1'000'000;
}

// Installs the ticking clock, read after every checkInterval units of estimated work.
class TickingClockScope {
public:
    explicit TickingClockScope(uint64_t checkInterval) { SetWorkClock(TickingClock, checkInterval); }
    ~TickingClockScope() { SetWorkClock(nullptr, 0); }
    TickingClockScope(const TickingClockScope&) = delete;
    TickingClockScope& operator=(const TickingClockScope&) = delete;
};
