#include "frame/frame_pacing.h"

#include <chrono>

FrameStart NextFrameStart(int64_t deadline, int64_t now)
{
    const int64_t next = deadline + kFramePeriod;
    // A frame that overran starts the next at once instead of running the missed ones after it.
    if (now >= next) {
        return {now, 0};
    }
    return {next, next - now};
}

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
