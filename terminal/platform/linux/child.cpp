// The child seam on POSIX: /bin/sh -c <line> in its own session with three pipes, and the
// ending of it and of everything it started, including processes that left its group.
#include "backend.h"
#include "seams/child.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;

namespace {

// Capacity asked for the output pipes; the unprivileged limit is 1 MiB by default.
constexpr int kPipeBytes = 1 << 20;

// The terminal's ends of the three pipes and the child's ends until the launch is over.
struct ChildRecord {
    int stdinWrite = -1;
    int stdoutRead = -1;
    int stderrRead = -1;
    pid_t pid = 0;  // the shell, leader of its own session and process group
};

ChildRecord Child;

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

// Process ids whose parent is parent, read from /proc; zombies included.
void CollectChildren(pid_t parent, std::vector<pid_t>& out, std::vector<bool>& zombie)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return;
    }
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        char path[64], buffer[512];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* file = std::fopen(path, "re");
        if (file == nullptr) {
            continue;
        }
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        buffer[n] = '\0';
        // The command name may hold spaces and parentheses: the fields start after the last ')'.
        const char* fields = std::strrchr(buffer, ')');
        char state = 0;
        long ppid = 0;
        if (fields == nullptr || std::sscanf(fields + 1, " %c %ld", &state, &ppid) != 2) {
            continue;
        }
        if (ppid == parent) {
            out.push_back(pid_t(pid));
            zombie.push_back(state == 'Z');
        }
    }
    closedir(proc);
}

// Every living descendant of the terminal, breadth first.
std::vector<pid_t> LivingDescendants()
{
    std::vector<pid_t> all, living;
    std::vector<bool> zombie;
    CollectChildren(getpid(), all, zombie);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!zombie[i]) {
            living.push_back(all[i]);
        }
        CollectChildren(all[i], all, zombie);
    }
    return living;
}

// Reaps every ended child of the terminal; notes when the shell was among them.
bool ReapChildren()
{
    bool shellEnded = false;
    for (;;) {
        const pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid <= 0) {
            return shellEnded;
        }
        shellEnded = shellEnded || pid == Child.pid;
    }
}

void SleepMilliseconds(long ms)
{
    timespec t{0, ms * 1000000L};
    nanosleep(&t, nullptr);
}

bool MakePipe(int fds[2])
{
    return pipe2(fds, O_CLOEXEC) == 0;
}

}  // namespace

void PrepareChildren()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // A child that has gone keeps no right to kill the terminal through its stdin pipe.
    signal(SIGPIPE, SIG_IGN);
}

LaunchResult StartChild(const std::string& line, const std::string& directory)
{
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Nothing of the terminal beyond the three streams reaches the child (X socket, audio file).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Its own session: own process group, no controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
    pid_t pid = 0;
    const int failure = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    for (int fd : {in[0], out[1], err[1]}) {
        close(fd);
    }
    if (failure != 0) {
        for (int fd : {in[1], out[0], err[0]}) {
            close(fd);
        }
        return LaunchResult::RunFailed;
    }
    Child.pid = pid;
    Child.stdinWrite = in[1];
    Child.stdoutRead = out[0];
    Child.stderrRead = err[0];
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

void WriteChildInput(const uint8_t* bytes, uint32_t count)
{
    if (Child.stdinWrite >= 0) {
        [[maybe_unused]] ssize_t written = write(Child.stdinWrite, bytes, count);
    }
}

bool ChildHasEnded()
{
    if (Child.pid <= 0) {
        // Orphans that ended on their own while nothing ran are reaped here.
        ReapChildren();
        return false;
    }
    int status = 0;
    const pid_t result = waitpid(Child.pid, &status, WNOHANG);
    if (result != Child.pid && !(result < 0 && errno == ECHILD)) {
        return false;
    }
    EndChildTree();
    return true;
}

// Every descendant of the terminal, not only the shell's group: orphans that left it too.
void EndChildTree()
{
    if (Child.pid > 0) {
        kill(-Child.pid, SIGKILL);
    }
    // Killed parents hand their children to us; repeat until nothing of ours lives. Bounded,
    // so a process stuck in the kernel cannot hold the terminal.
    for (int round = 0; round < 200; ++round) {
        const std::vector<pid_t> living = LivingDescendants();
        for (pid_t pid : living) {
            kill(pid, SIGKILL);
        }
        ReapChildren();
        if (living.empty()) {
            break;
        }
        SleepMilliseconds(1);
    }
    ReapChildren();
    Child.pid = 0;
}

void CloseChildPipes()
{
    CloseFd(Child.stdinWrite);
    CloseFd(Child.stdoutRead);
    CloseFd(Child.stderrRead);
}

void EndChildren()
{
    EndChildTree();
    CloseChildPipes();
}
