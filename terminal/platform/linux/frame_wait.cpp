// The wait between frames on Linux: one ppoll on the X connection and the child's pipes,
// woken by whichever comes first, with the next frame's deadline as its timeout.
#include "backend.h"
#include "frame/frame_pacing.h"
#include "frame/frame.h"
#include "wait_sources.h"

#include <SDL2/SDL.h>
#include <poll.h>

#include <ctime>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// Unset until the first wait; then the deadline of the frame that ran last.
bool gridStarted = false;
int64_t frameDeadline = 0;

// A child stream the poll watches; hungUp once it reported the end with nothing left, so an
// ended writer does not wake the poll over and over before the frame notices the end.
struct WatchedStream {
    ChildStream stream;
    bool hungUp;
};

// Events already read from the connection (a present's sync reads them) would not wake the
// poll, so SDL's queue is looked at first.
bool WindowEventsWaiting()
{
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

timespec AsTimespec(int64_t nanoseconds)
{
    return {time_t(nanoseconds / kNanosecondsPerSecond), long(nanoseconds % kNanosecondsPerSecond)};
}

// Adds the streams the core would read now; their indices in fds go to slots.
nfds_t WatchChild(WatchedStream (&streams)[2], pollfd* fds, int (&slots)[2])
{
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
        const int fd = ChildPipeFd(streams[i].stream);
        slots[i] = -1;
        if (fd >= 0 && !streams[i].hungUp && WantsChildOutput(streams[i].stream)) {
            slots[i] = int(count);
            fds[count++] = {fd, POLLIN, 0};
        }
    }
    return count;
}

// After a poll that found child output: takes it in, and notes a stream that only hung up.
void TakeReadyChild(WatchedStream (&streams)[2], const pollfd* fds, const int (&slots)[2])
{
    bool ready = false;
    for (int i = 0; i < 2; ++i) {
        const short events = slots[i] >= 0 ? fds[slots[i]].revents : 0;
        if (events == 0) {
            continue;
        }
        ready = true;
        if ((events & POLLIN) == 0 && ChildBytesAvailable(streams[i].stream) <= 0) {
            streams[i].hungUp = true;
        }
    }
    if (ready) {
        TakeChildOutput();
    }
}

}  // namespace

bool WaitForNextFrame()
{
    const int64_t now = SteadyNanoseconds();
    frameDeadline = NextFrameStart(gridStarted ? frameDeadline : now, now).deadline;
    gridStarted = true;
    WatchedStream streams[2] = {{ChildStream::Error, false}, {ChildStream::Output, false}};
    for (;;) {
        if (WindowEventsWaiting() && !PassMessages()) {
            return false;
        }
        const int64_t left = frameDeadline - SteadyNanoseconds();
        if (left <= 0) {
            return true;
        }
        pollfd fds[3];
        int slots[2];
        nfds_t count = WatchChild(streams, fds, slots);
        const int windowFd = WindowConnectionFd();
        if (windowFd >= 0) {
            fds[count++] = {windowFd, POLLIN, 0};
        }
        const timespec timeout = AsTimespec(left);
        const int ready = ppoll(fds, count, &timeout, nullptr);
        // A stop signal: the loop looks at it now. Nothing else interrupts the terminal's calls.
        if (ready < 0) {
            return true;
        }
        if (ready > 0) {
            TakeReadyChild(streams, fds, slots);
        }
        // Window input is passed at the top of the next turn.
    }
}
