// The child seam on POSIX: /bin/sh -c <line> in its own session with three pipes, and the
// ending of it and of everything it started, including processes that left its group.
// Ending is work spread over frames: the commands' cgroup is killed at once, the walk ends
// what is outside it, and a frame spends at most a slice on it, never giving up.
#include "backend.h"
#include "process_tree.h"
#include "seams/child.h"
#include "wait_sources.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

// Capacity asked for the output pipes; the unprivileged limit is 1 MiB by default.
constexpr int kPipeBytes = 1 << 20;
// Ending work per frame, so a tree that takes long never freezes the window.
constexpr auto kFrameSlice = std::chrono::milliseconds(8);
// What the last command left must be gone before the next starts; only an unkillable
// process holds the start up this long.
constexpr auto kBeforeNextCommand = std::chrono::seconds(1);
// At tear-down nothing else waits, but a process stuck in the kernel must not hold the exit.
constexpr auto kAtTearDown = std::chrono::seconds(10);

// The terminal's ends of the three pipes and the child's ends until the launch is over.
struct ChildRecord {
    int stdinWrite = -1;
    int stdoutRead = -1;
    int stderrRead = -1;
    pid_t pid = 0;  // the shell, leader of its own session and process group
    bool shellEnded = false;
};

ChildRecord Child;
// The last command's processes are being ended.
bool Ending = false;
// The shell's process group while it may hold processes, for the signal handlers.
std::atomic<pid_t> RunningGroup{0};

int ReadEnd(ChildStream stream)
{
    return stream == ChildStream::Output ? Child.stdoutRead : Child.stderrRead;
}

void CloseFd(int& fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

bool MakePipe(int fds[2])
{
    return pipe2(fds, O_CLOEXEC) == 0;
}

void NoteReaped(pid_t pid)
{
    if (pid == Child.pid) {
        Child.shellEnded = true;
    }
    ForgetGuardian(pid);
}

// The shell has ended: reaped now or before, or by someone else (then it is no child of ours).
bool ShellEnded()
{
    if (!Child.shellEnded) {
        const pid_t result = waitpid(Child.pid, nullptr, WNOHANG);
        Child.shellEnded = result == Child.pid || (result < 0 && errno == ECHILD);
    }
    return Child.shellEnded;
}

// One write ends the whole cgroup; without one, a signal to the group reaches most of the
// tree at once. Either is a single call whose cost is the kernel's, about the tree's size.
void BeginEnding()
{
    if (CommandCgroupProcsFd() >= 0) {
        KillCommandCgroup();
    } else if (RunningGroup.load() > 0) {
        kill(-RunningGroup.load(), SIGKILL);
    }
    Ending = true;
}

void PauseBriefly()
{
    timespec t{0, 100000L};
    nanosleep(&t, nullptr);
}

// A whole pass over the descendants that found nothing left to signal.
bool NothingLeft(Deadline deadline)
{
    bool complete = false;
    return KillDescendants(GuardianPid(), deadline, complete) == 0 && complete;
}

// Works on the ending until nothing is left or the deadline; true when nothing is left.
bool ContinueEnding(Deadline deadline)
{
    for (;;) {
        // The cgroup's processes die of its kill; the walk is for what is outside it.
        if (ReapChildren(NoteReaped, deadline) && !CommandCgroupPopulated() && NothingLeft(deadline)) {
            Ending = false;
            RunningGroup = 0;
            TellGuardian(0);
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        PauseBriefly();
    }
}

Deadline After(Clock::duration allowed)
{
    return Clock::now() + allowed;
}

void ReleaseShell()
{
    Child.pid = 0;
    Child.shellEnded = false;
}

}  // namespace

void PrepareChildren()
{
    // Once: a second guardian or cgroup would only be a second thing to tidy.
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // A child that has gone keeps no right to kill the terminal through its stdin pipe.
    signal(SIGPIPE, SIG_IGN);
    CreateCommandCgroup();
    StartGuardian(CommandCgroupFolder());
}

void EndChildren()
{
    BeginEnding();
    ContinueEnding(After(kAtTearDown));
    ReleaseShell();
    CloseChildPipes();
    StopGuardian();
}

void EndChildTreeNow()
{
    KillCommandCgroup();
    const pid_t group = RunningGroup.load();
    if (group > 0) {
        kill(-group, SIGKILL);
    }
}

LaunchResult StartChild(const std::string& line, const std::string& directory)
{
    if (Ending) {
        ContinueEnding(After(kBeforeNextCommand));
    }
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // The terminal's ends are close-on-exec from birth; the child's ends become 0, 1, 2.
    if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
        Child.stdinWrite = in[1];
        Child.stdoutRead = out[0];
        Child.stderrRead = err[0];
        for (int fd : {in[0], out[1], err[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return LaunchResult::PipesFailed;
    }
    for (int fd : {in[1], out[0], err[0]}) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // A writer refills the pipe only between frames: a larger pipe means fewer frames for
    // a big output (the default 64 KiB made `cat` of 50 MB take over a second).
    for (int fd : {out[0], err[0]}) {
        fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    }
    const int streams[3] = {in[0], out[1], err[1]};
    const pid_t pid = LaunchShell(line, directory, streams);
    for (int fd : streams) {
        close(fd);
    }
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]}) {
            close(fd);
        }
        return LaunchResult::RunFailed;
    }
    Child = {in[1], out[0], err[0], pid, false};
    RunningGroup = pid;
    TellGuardian(pid);
    return LaunchResult::Started;
}

int64_t ChildBytesAvailable(ChildStream stream)
{
    const int fd = ReadEnd(stream);
    int count = 0;
    if (fd < 0 || ioctl(fd, FIONREAD, &count) != 0) {
        return -1;
    }
    return count;
}

int64_t ReadChild(ChildStream stream, uint8_t* buffer, uint32_t capacity)
{
    const int fd = ReadEnd(stream);
    if (fd < 0) {
        return -1;
    }
    return read(fd, buffer, capacity);
}

int ChildPipeFd(ChildStream stream)
{
    return ReadEnd(stream);
}

void WriteChildInput(const uint8_t* bytes, uint32_t count)
{
    // Only the reply comes here, the first write into the empty pipe: far below PIPE_BUF, so
    // the non-blocking write takes it whole.
    if (Child.stdinWrite >= 0) {
        [[maybe_unused]] ssize_t written = write(Child.stdinWrite, bytes, count);
    }
}

int64_t WriteChildInputNow(const uint8_t* bytes, uint32_t count)
{
    if (Child.stdinWrite < 0) {
        return -1;
    }
    // The terminal's end is non-blocking; SIGPIPE is ignored (PrepareChildren), so a closed
    // end is EPIPE here.
    ssize_t written;
    do {
        written = write(Child.stdinWrite, bytes, count);
    } while (written < 0 && errno == EINTR);
    if (written >= 0) {
        return written;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

bool ChildHasEnded()
{
    const Deadline frameEnd = After(kFrameSlice);
    // Orphans that end during a command are reaped every frame, not left as zombies.
    ReapChildren(NoteReaped, frameEnd);
    if (Child.pid <= 0) {
        if (Ending) {
            ContinueEnding(frameEnd);
        }
        return false;
    }
    if (!ShellEnded()) {
        return false;
    }
    if (!Ending) {
        BeginEnding();
    }
    // Not over until whatever it started is gone too; the next frames carry on.
    if (!ContinueEnding(frameEnd)) {
        return false;
    }
    ReleaseShell();
    return true;
}

void EndChildTree()
{
    if (Child.pid <= 0) {
        return;
    }
    BeginEnding();
    // What one slice does not end, the next frames do (or the next command's start).
    ContinueEnding(After(kFrameSlice));
    ReleaseShell();
}

void CloseChildPipes()
{
    CloseFd(Child.stdinWrite);
    CloseFd(Child.stdoutRead);
    CloseFd(Child.stderrRead);
}
