// The wait between frames on Windows: MsgWaitForMultipleObjectsEx on the message queue and,
// while the core wants the child's output, a look at its pipes every millisecond. Anonymous
// pipes cannot be waited on; a reader thread per pipe could, but its blocking ReadFile would
// have to be cancelled at every Ctrl+C and what it read handed over under a lock. The poll
// costs nothing while no command runs and a PeekNamedPipe per pipe and millisecond while one does.
#include "backend.h"
#include "frame/frame.h"
#include "frame/frame_pacing.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
// How often the pipes are looked at while the core wants their output.
constexpr DWORD kChildPollMs = 1;

// Unset until the first wait; then the deadline of the frame that ran last.
bool gridStarted = false;
int64_t frameDeadline = 0;

bool WatchingChild()
{
    return WantsChildOutput(ChildStream::Error) || WantsChildOutput(ChildStream::Output);
}

// Takes in what the child wrote, if the core wants it now; true when there was some.
bool TakeWaitingOutput()
{
    for (ChildStream stream : {ChildStream::Error, ChildStream::Output}) {
        if (WantsChildOutput(stream) && ChildBytesAvailable(stream) > 0) {
            TakeChildOutput();
            return true;
        }
    }
    return false;
}

}  // namespace

bool WaitForNextFrame()
{
    const int64_t now = SteadyNanoseconds();
    frameDeadline = NextFrameStart(gridStarted ? frameDeadline : now, now).deadline;
    gridStarted = true;
    for (;;) {
        const bool taken = TakeWaitingOutput();
        // The timer ticks in whole milliseconds: with less than one left the frame starts a
        // little early, and the grid stays where it is.
        const int64_t left = frameDeadline - SteadyNanoseconds();
        if (left < kNanosecondsPerMillisecond) {
            return true;
        }
        // After a take only the messages are looked at: more output may be waiting already.
        DWORD timeout = taken ? 0 : DWORD(left / kNanosecondsPerMillisecond);
        if (WatchingChild()) {
            timeout = std::min(timeout, kChildPollMs);
        }
        // MWMO_INPUTAVAILABLE: messages a PeekMessage has seen already still wake the wait.
        const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 && !PassMessages()) {
            return false;
        }
    }
}
