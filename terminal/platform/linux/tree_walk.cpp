// The walk over the terminal's descendants: it ends what a command left outside its cgroup,
// or everything where there is no cgroup. The terminal is a child subreaper, so whatever
// loses its parent comes back to it and cannot leave the tree. The kernel's per-thread
// children lists make a pass cost about the size of the tree; only where the kernel does not
// offer them does a pass read every process of the machine, once.
#include "process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// (parent, pid) of every process of the machine, sorted; used only without children lists.
using ParentTable = std::vector<std::pair<pid_t, pid_t>>;

// Appends the numbers of a file of blank-separated decimal numbers; read in pieces, since a
// process with thousands of children has a long list.
void AppendNumbers(const char* path, std::vector<pid_t>& out)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char buffer[4096];
    long value = -1;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                value = (value < 0 ? 0 : value * 10) + (buffer[i] - '0');
            } else if (value >= 0) {
                out.push_back(pid_t(value));
                value = -1;
            }
        }
    }
    if (value >= 0) {
        out.push_back(pid_t(value));
    }
    close(fd);
}

// A child belongs to the list of the thread that forked it, an adopted orphan to any thread.
void AppendListedChildren(pid_t pid, std::vector<pid_t>& out)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* tasks = opendir(path);
    if (tasks == nullptr) {
        return;
    }
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] != '.') {
            char children[320];
            std::snprintf(children, sizeof children, "/proc/%d/task/%s/children", int(pid), task->d_name);
            AppendNumbers(children, out);
        }
    }
    closedir(tasks);
}

bool ChildrenListsOffered()
{
    static const bool offered = [] {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/children", int(gettid()));
        return access(path, R_OK) == 0;
    }();
    return offered;
}

// The parent field of /proc/PID/stat; the command name may hold blanks and parentheses.
pid_t ParentOf(const char* pid)
{
    char path[64], text[512];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    text[n > 0 ? n : 0] = '\0';
    const char* fields = std::strrchr(text, ')');
    char state = 0;
    int parent = 0;
    if (fields == nullptr || std::sscanf(fields + 1, " %c %d", &state, &parent) != 2) {
        return 0;
    }
    return pid_t(parent);
}

ParentTable ReadParentTable()
{
    ParentTable table;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return table;
    }
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0') {
            table.emplace_back(ParentOf(entry->d_name), pid_t(pid));
        }
    }
    closedir(proc);
    std::sort(table.begin(), table.end());
    return table;
}

void AppendChildren(const ParentTable& table, pid_t pid, std::vector<pid_t>& out)
{
    if (ChildrenListsOffered()) {
        AppendListedChildren(pid, out);
        return;
    }
    auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(pid, pid_t(0)));
    for (; at != table.end() && at->first == pid; ++at) {
        out.push_back(at->second);
    }
}

}  // namespace

bool ReapChildren(void (*reaped)(pid_t pid), Deadline deadline)
{
    for (pid_t pid; (pid = waitpid(-1, nullptr, WNOHANG)) > 0;) {
        reaped(pid);
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

size_t KillDescendants(pid_t spared, Deadline deadline, bool& complete)
{
    const ParentTable table = ChildrenListsOffered() ? ParentTable() : ReadParentTable();
    std::vector<pid_t> tree;
    AppendChildren(table, getpid(), tree);
    tree.erase(std::remove(tree.begin(), tree.end(), spared), tree.end());
    size_t signalled = 0;
    complete = false;
    // Killed first, read after: a process with SIGKILL pending forks no more children.
    for (size_t i = 0; i < tree.size(); ++i) {
        if (kill(tree[i], SIGKILL) == 0) {
            ++signalled;
        }
        AppendChildren(table, tree[i], tree);
        if (std::chrono::steady_clock::now() >= deadline) {
            return signalled;
        }
    }
    complete = true;
    return signalled;
}
