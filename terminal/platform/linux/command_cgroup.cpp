// The commands' cgroup (v2), a folder below the terminal's own cgroup. A child moves itself
// into it before its exec, so nothing of a command ever forks outside it; everything it
// starts stays inside whatever session or parent it moves to, and one write to cgroup.kill
// ends it all. (A move, not CLONE_INTO_CGROUP: some kernels kill every child cloned into a
// cgroup that has once been killed, and the commands' cgroup is killed after each command.)
#include "process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct CgroupRecord {
    std::string folder;
    int procsFd = -1;
    int killFd = -1;
    bool inUse = false;
};

CgroupRecord Group;

// Mount point and root of the cgroup2 hierarchy, from fields 4, 5 and the type in mountinfo.
bool FindCgroup2Mount(std::string& mountPoint, std::string& root)
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        const size_t separator = line.find(" - ");
        if (separator == std::string::npos || line.compare(separator + 3, 8, "cgroup2 ") != 0) {
            continue;
        }
        std::istringstream fields(line.substr(0, separator));
        std::string id, parent, device;
        fields >> id >> parent >> device >> root >> mountPoint;
        // Octal escapes stand for blanks in odd mount points; such a path is not worth decoding.
        return !mountPoint.empty() && mountPoint.find('\\') == std::string::npos;
    }
    return false;
}

// The terminal's own cgroup in the unified hierarchy: the "0::" line of /proc/self/cgroup.
bool OwnCgroupPath(std::string& path)
{
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroups, line)) {
        if (line.rfind("0::", 0) == 0) {
            path = line.substr(3);
            return !path.empty() && path[0] == '/';
        }
    }
    return false;
}

constexpr const char* kFolderPrefix = "quorvane-";

// Empty folders left by terminals whose guardian was killed with them; a folder that still
// holds processes, or whose pid lives (perhaps reused), stays.
void RemoveStaleFolders(const std::string& parent)
{
    DIR* folders = opendir(parent.c_str());
    if (folders == nullptr) {
        return;
    }
    const size_t prefix = std::strlen(kFolderPrefix);
    while (const dirent* entry = readdir(folders)) {
        char* end = nullptr;
        if (std::strncmp(entry->d_name, kFolderPrefix, prefix) != 0) {
            continue;
        }
        const long pid = std::strtol(entry->d_name + prefix, &end, 10);
        if (pid > 0 && *end == '\0' && kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            rmdir((parent + "/" + entry->d_name).c_str());
        }
    }
    closedir(folders);
}

// The folder of the terminal's own cgroup, where the commands' cgroup goes.
bool OwnCgroupFolder(std::string& folder)
{
    std::string mountPoint, root, own;
    if (!FindCgroup2Mount(mountPoint, root) || !OwnCgroupPath(own)) {
        return false;
    }
    // Inside a cgroup namespace the mount shows part of the tree; our path must lie within it.
    if (root != "/") {
        if (own.rfind(root, 0) != 0) {
            return false;
        }
        own = own.substr(root.size());
    }
    if (own == "/") {
        own.clear();
    }
    folder = mountPoint + own;
    return true;
}

// A throwaway child tries the move a command's child makes: the right to create a cgroup is
// not the right to fill it (delegation, the no-internal-process rule).
bool ChildCanMoveIn(int procsFd)
{
    const pid_t probe = fork();
    if (probe == 0) {
        _exit(write(procsFd, "0", 1) == 1 ? 0 : 1);
    }
    int status = 0;
    return probe > 0 && waitpid(probe, &status, 0) == probe && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CloseGroupFiles()
{
    for (int* fd : {&Group.procsFd, &Group.killFd}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

}  // namespace

bool CreateCommandCgroup()
{
    std::string own;
    if (!OwnCgroupFolder(own)) {
        return false;
    }
    RemoveStaleFolders(own);
    // Named by the terminal's pid, so a stale one can be told from a living one.
    const std::string folder = own + "/" + kFolderPrefix + std::to_string(getpid());
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    Group.procsFd = open((folder + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    // cgroup.kill came with Linux 5.14; without it the walk alone ends the trees.
    Group.killFd = open((folder + "/cgroup.kill").c_str(), O_WRONLY | O_CLOEXEC);
    if (Group.procsFd < 0 || Group.killFd < 0 || !ChildCanMoveIn(Group.procsFd)) {
        CloseGroupFiles();
        rmdir(folder.c_str());
        return false;
    }
    Group.folder = folder;
    Group.inUse = true;
    return true;
}

void UseCommandCgroup(bool use)
{
    Group.inUse = use && Group.procsFd >= 0;
}

int CommandCgroupProcsFd()
{
    return Group.inUse ? Group.procsFd : -1;
}

const std::string& CommandCgroupFolder()
{
    return Group.folder;
}

void KillCommandCgroup()
{
    if (Group.killFd >= 0) {
        [[maybe_unused]] ssize_t written = write(Group.killFd, "1", 1);
    }
}

bool CgroupPopulated(const char* events)
{
    const int fd = open(events, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[256];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    text[n > 0 ? n : 0] = '\0';
    return std::strstr(text, "populated 1") != nullptr;
}

bool CommandCgroupPopulated()
{
    return !Group.folder.empty() && CgroupPopulated((Group.folder + "/cgroup.events").c_str());
}
