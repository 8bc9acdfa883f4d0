// When the next frame starts: a fixed grid of 1/60 s on a steady clock, so the rate neither
// drifts with the work a frame does nor bursts to catch up after a long one. NextFrameStart is
// clock-free: the host reads SteadyNanoseconds and hands the readings in.
#pragma once
#include <cstdint>

// 1/60 s, rounded to the nanosecond (the rate is off by 20 ns a second).
constexpr int64_t kFramePeriod = 16'666'667;

struct FrameStart {
    int64_t deadline;  // when the next frame starts
    int64_t wait;      // how long from now until then; 0 for at once
};

// The next frame after the one due at deadline, with its work done at now: one period after
// deadline, or, when that has passed already, now, and the grid goes on from there.
FrameStart NextFrameStart(int64_t deadline, int64_t now);

// Nanoseconds since an arbitrary start on the system's steady clock.
int64_t SteadyNanoseconds();
