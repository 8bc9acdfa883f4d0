// Frame pacing: frames start on a fixed 1/60 s grid whatever each one's work costs, and a
// frame that overran starts the next at once and re-anchors instead of bursting.
#include <gtest/gtest.h>

#include <vector>

#include "frame/frame_pacing.h"

namespace {

constexpr int64_t kMs = 1'000'000;

struct PaceCase {
    const char* what;
    int64_t now;  // when the frame due at 1000 ms finished its work
    FrameStart expected;
};

TEST(FramePacing, TheNextStartIsOnePeriodAfterTheDeadlineOrAtOnceWhenThatHasPassed)
{
    const int64_t deadline = 1000 * kMs;
    const int64_t next = deadline + kFramePeriod;
    const PaceCase cases[] = {
        {"no work", deadline, {next, kFramePeriod}},
        {"3 ms of work", deadline + 3 * kMs, {next, kFramePeriod - 3 * kMs}},
        {"one nanosecond to spare", next - 1, {next, 1}},
        {"exactly at the next deadline", next, {next, 0}},
        {"overran a little", next + 1, {next + 1, 0}},
        {"overran by many periods", deadline + 100 * kMs, {deadline + 100 * kMs, 0}},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameStart start = NextFrameStart(deadline, c.now);
        EXPECT_EQ(start.deadline, c.expected.deadline);
        EXPECT_EQ(start.wait, c.expected.wait);
    }
}

// Work of any length below a period never moves the grid: frame k starts at k periods.
TEST(FramePacing, VaryingWorkDoesNotDrift)
{
    int64_t deadline = 0;
    for (int64_t k = 1; k <= 600; ++k) {
        const int64_t work = (k * 7919) % kFramePeriod;  // anything from none to nearly a period
        deadline = NextFrameStart(deadline, deadline + work).deadline;
        ASSERT_EQ(deadline, k * kFramePeriod) << "frame " << k;
    }
}

// A 100 ms frame: the next starts at once and later ones follow one period apart, with no
// run of back-to-back frames to make up for the ones missed.
TEST(FramePacing, ALongFrameReanchorsWithoutABurst)
{
    FrameStart start = NextFrameStart(0, 100 * kMs);
    EXPECT_EQ(start.deadline, 100 * kMs);
    std::vector<int64_t> starts;
    for (int k = 0; k < 5; ++k) {
        start = NextFrameStart(start.deadline, start.deadline + kMs);
        starts.push_back(start.deadline);
        EXPECT_EQ(start.wait, kFramePeriod - kMs);
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        EXPECT_EQ(starts[k], 100 * kMs + int64_t(k + 1) * kFramePeriod);
    }
}

}  // namespace
