// The guardian: a small process forked at start-up that outlives the terminal by a moment.
// It holds the read end of a pipe whose only write end is the terminal's, so end of file
// means the terminal has ended, however it ended (SIGKILL included). It then ends the
// commands' cgroup, or without one the last process group it was told of, and removes the
// cgroup's folder once it is empty.
#include "process_tree.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr long kTidyMilliseconds = 10000;
constexpr long kStopWaitMilliseconds = 3000;

struct GuardianRecord {
    pid_t pid = 0;
    int pipeWrite = -1;
};

GuardianRecord Guardian;

// Every path the guardian needs, made before the fork: after it, only system calls run.
struct GuardianPaths {
    char kill[PATH_MAX] = "";
    char events[PATH_MAX] = "";
    char folder[PATH_MAX] = "";
};

void SleepMilliseconds(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// Nothing of the terminal's but the pipe: no window socket, no standard streams a reader
// waits on, no working directory held busy; and no signal meant for the terminal's job.
// Returns where the pipe now is.
int Detach(int pipeRead)
{
    if (pipeRead < 3) {
        pipeRead = fcntl(pipeRead, F_DUPFD_CLOEXEC, 3);
    }
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3 && null >= 0; ++fd) {
        dup2(null, fd);
    }
    close_range(3, unsigned(pipeRead) - 1, 0);
    close_range(unsigned(pipeRead) + 1, ~0U, 0);
    [[maybe_unused]] int changed = chdir("/");
    setpgid(0, 0);
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) {
        ::signal(signal, SIG_IGN);
    }
    prctl(PR_SET_NAME, "qv-guardian", 0, 0, 0);
    return pipeRead;
}

// The last process group the terminal named, once its pipe reaches end of file.
pid_t WaitForTheEnd(int pipeRead)
{
    pid_t group = 0;
    for (;;) {
        int32_t value = 0;
        const ssize_t n = read(pipeRead, &value, sizeof value);
        if (n == sizeof value) {
            group = value;
        } else if (!(n < 0 && errno == EINTR)) {
            return group;
        }
    }
}

[[noreturn]] void RunGuardian(int pipeRead, const GuardianPaths& paths)
{
    const pid_t group = WaitForTheEnd(Detach(pipeRead));
    const int killFd = open(paths.kill, O_WRONLY | O_CLOEXEC);
    if (killFd >= 0) {
        [[maybe_unused]] ssize_t written = write(killFd, "1", 1);
        close(killFd);
    }
    if (group > 0) {
        kill(-group, SIGKILL);
    }
    for (long waited = 0; paths.folder[0] != '\0' && waited < kTidyMilliseconds; waited += 10) {
        if (!CgroupPopulated(paths.events) && rmdir(paths.folder) == 0) {
            break;
        }
        SleepMilliseconds(10);
    }
    _exit(0);
}

}  // namespace

void StartGuardian(const std::string& folder)
{
    GuardianPaths paths;
    if (!folder.empty()) {
        std::snprintf(paths.kill, sizeof paths.kill, "%s/cgroup.kill", folder.c_str());
        std::snprintf(paths.events, sizeof paths.events, "%s/cgroup.events", folder.c_str());
        std::snprintf(paths.folder, sizeof paths.folder, "%s", folder.c_str());
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        RunGuardian(fds[0], paths);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    // A full pipe never holds the terminal up; the guardian reads it at once anyway.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    Guardian = {pid, fds[1]};
}

pid_t GuardianPid()
{
    return Guardian.pid;
}

void TellGuardian(pid_t group)
{
    if (Guardian.pipeWrite >= 0) {
        const int32_t value = group;
        [[maybe_unused]] ssize_t written = write(Guardian.pipeWrite, &value, sizeof value);
    }
}

void ForgetGuardian(pid_t reaped)
{
    if (reaped == Guardian.pid) {
        Guardian.pid = 0;
    }
}

void StopGuardian()
{
    if (Guardian.pipeWrite >= 0) {
        close(Guardian.pipeWrite);
        Guardian.pipeWrite = -1;
    }
    for (long waited = 0; Guardian.pid > 0 && waited < kStopWaitMilliseconds; ++waited) {
        if (waitpid(Guardian.pid, nullptr, WNOHANG) != 0) {
            Guardian.pid = 0;
            break;
        }
        SleepMilliseconds(1);
    }
}
