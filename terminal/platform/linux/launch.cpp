// Starting /bin/sh -c <line>: the child moves into the commands' cgroup where there is one
// before anything else, so not even the shell's first fork happens outside it, then it is set
// up and executed. Between the fork and the exec only system calls run (the terminal has
// other threads).
#include "process_tree.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "quorvane_protocol.h"

extern char** environ;

namespace {

// Everything the child needs, made before the fork.
struct LaunchPlan {
    int fds[4];  // standard input, output, error, then the close-on-exec error report
    int cgroupProcs;
    const char* directory;
    char* const* argv;
    char* const* envp;
};

// The terminal's environment with the feature list set (replacing one the terminal inherited).
struct CommandEnvironment {
    std::string features = std::string(kFeaturesVariable) + "=" + kFeatures;
    std::vector<char*> entries;

    CommandEnvironment()
    {
        const size_t nameLength = std::strlen(kFeaturesVariable);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, kFeaturesVariable, nameLength) != 0 || (*entry)[nameLength] != '=') {
                entries.push_back(*entry);
            }
        }
        entries.push_back(features.data());
        entries.push_back(nullptr);
    }
};

[[noreturn]] void Fail(int report)
{
    const int error = errno;
    [[maybe_unused]] ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

// The child: in the commands' cgroup (or, refused, left to the walk), three streams, nothing
// else of the terminal's, the directory, its own session, default SIGPIPE and SIGCHLD, no
// blocked signal, the shell.
[[noreturn]] void BecomeShell(LaunchPlan plan)
{
    if (plan.cgroupProcs >= 0) {
        [[maybe_unused]] ssize_t moved = write(plan.cgroupProcs, "0", 1);
    }
    // Any of them may sit on 0, 1 or 2 already: lifted above first, no dup2 overwrites another.
    for (int& fd : plan.fds) {
        if (fd < 3) {
            fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        }
    }
    const int report = plan.fds[3];
    for (int i = 0; i < 3; ++i) {
        if (dup2(plan.fds[i], i) < 0) {
            Fail(report);
        }
    }
    close_range(3, unsigned(report) - 1, 0);
    close_range(unsigned(report) + 1, ~0U, 0);
    if (chdir(plan.directory) != 0) {
        Fail(report);
    }
    setsid();
    signal(SIGPIPE, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve("/bin/sh", plan.argv, plan.envp);
    Fail(report);
}

// The exec's outcome: end of file on the report pipe once it succeeded, the errno if not.
int ReadReport(int report)
{
    int error = 0;
    ssize_t n;
    while ((n = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == sizeof error ? error : 0;
}

}  // namespace

pid_t LaunchShell(const std::string& line, const std::string& directory, const int streams[3])
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
    CommandEnvironment environment;
    const LaunchPlan plan{{streams[0], streams[1], streams[2], report[1]},
                          CommandCgroupProcsFd(),
                          directory.c_str(),
                          argv,
                          environment.entries.data()};
    // No handler of the terminal's may run in the child before the exec resets them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        BecomeShell(plan);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);
    const int error = pid > 0 ? ReadReport(report[0]) : 0;
    close(report[0]);
    if (pid > 0 && error != 0) {
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}
