// The clock a pass of the interpreter measures its work budget with: a steady clock, read only
// after some estimated work has been done, so that reading it stays cheap.
#pragma once
#include <cstdint>

// Nanoseconds since an arbitrary start.
using WorkClock = int64_t (*)();

// Estimated work (about a pixel written per unit) between two readings of the clock.
constexpr uint64_t kWorkCheckInterval = uint64_t{1} << 16;

int64_t WorkClockNow();
uint64_t WorkCheckInterval();

// Replaces the clock and the interval, so that tests and the fuzzer see budget stops at the
// same commands on every run; nullptr restores the steady clock and kWorkCheckInterval.
void SetWorkClock(WorkClock clock, uint64_t checkInterval);
