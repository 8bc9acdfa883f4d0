// Ending a command's process tree against real processes, once with the commands' cgroup and
// once with the walk alone (the way where the system offers no cgroup): a process that hops
// to a new session every few milliseconds, orphans that die during a command, and the death
// of the terminal itself. Every test kills what it started by a unique marker argument, also
// when the behaviour under test is wrong.
#include "backend.h"
#include "child_driver.h"
#include "linux/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<pid_t> AllPids()
{
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return pids;
    }
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && *end == '\0') {
            pids.push_back(pid_t(pid));
        }
    }
    closedir(proc);
    return pids;
}

// A process's /proc files fail mid-read when it ends (ESRCH): what was read so far counts,
// where an ifstream would throw from inside its buffer.
std::string ReadAll(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, size_t(got));
    }
    close(fd);
    return text;
}

// Living processes with marker as one of their arguments (a zombie has no arguments left).
std::vector<pid_t> Marked(const std::string& marker)
{
    std::vector<pid_t> found;
    const std::string wanted = std::string(1, '\0') + marker + '\0';
    for (pid_t pid : AllPids()) {
        if (('\0' + ReadAll("/proc/" + std::to_string(pid) + "/cmdline")).find(wanted) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

// Zombies whose parent is this process: orphans nobody has reaped.
int ZombieChildren()
{
    int zombies = 0;
    for (pid_t pid : AllPids()) {
        const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
        const size_t fields = stat.rfind(')');
        char state = 0;
        int parent = 0;
        if (fields != std::string::npos && std::sscanf(stat.c_str() + fields + 1, " %c %d", &state, &parent) == 2 &&
            state == 'Z' && parent == getpid()) {
            ++zombies;
        }
    }
    return zombies;
}

void ReapOwnZombies()
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Kills every process with the marker until none has been seen for a moment.
void KillMarked(const std::string& marker)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (int quiet = 0; quiet < 5 && Clock::now() < deadline;) {
        const std::vector<pid_t> marked = Marked(marker);
        for (pid_t pid : marked) {
            kill(pid, SIGKILL);
        }
        quiet = marked.empty() ? quiet + 1 : 0;
        ReapOwnZombies();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Frames until the condition holds, at most seconds long.
template <class Condition>
bool FramesUntil(Condition done, double seconds)
{
    Output ignored;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        PollFrame(ignored);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return true;
}

// True while a hopper that writes this file lives: every generation shares its lock.
bool HopperLives(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

bool AnyHopperLives(const std::vector<std::string>& files)
{
    return std::any_of(files.begin(), files.end(), HopperLives);
}

// Kills a hopper through the pid its latest generation wrote, until its lock is free; it
// also stops by itself, so this ends.
void KillHopper(const std::string& file)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (HopperLives(file) && Clock::now() < deadline) {
        const pid_t pid = ReadPid(ReadAll(file));
        if (pid > 0) {
            kill(pid, SIGKILL);
        }
        ReapOwnZombies();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

enum class Keeping { Cgroup, Walk };

void PrintTo(Keeping keeping, std::ostream* out)
{
    *out << (keeping == Keeping::Cgroup ? "cgroup" : "walk");
}

class ProcessTree : public ::testing::TestWithParam<Keeping> {
protected:
    void SetUp() override
    {
        PrepareChildren();
        UseCommandCgroup(GetParam() == Keeping::Cgroup);
        if (GetParam() == Keeping::Cgroup && CommandCgroupProcsFd() < 0) {
            GTEST_SKIP() << "no cgroup v2 here that this process may create and fill";
        }
    }

    void TearDown() override
    {
        if (keeper > 0) {
            kill(keeper, SIGKILL);
            waitpid(keeper, nullptr, 0);
        }
        for (const std::string& file : hopperFiles) {
            KillHopper(file);
            unlink(file.c_str());
        }
        for (const std::string& marker : markers) {
            KillMarked(marker);
        }
        UseCommandCgroup(true);
    }

    // Digits no other test on the machine uses at the same time.
    static std::string UniqueDigits()
    {
        static std::mt19937 random(std::random_device{}());
        return std::to_string(getpid()) + std::to_string(100000 + random() % 900000);
    }

    // A sleep's duration no other process on the machine has, killed when the test ends.
    std::string NewMarker(const std::string& seconds)
    {
        markers.push_back(seconds + "." + UniqueDigits());
        return markers.back();
    }

    // Four hoppers at once, so an ending that gives up after a while misses one; each stops
    // after 20000 generations or 20 s, so a failure leaves no storm. Each tells on itself
    // through a file of its own.
    std::string StartHoppers(std::vector<std::string>& files)
    {
        std::string line;
        for (int i = 0; i < 4; ++i) {
            files.push_back(testing::TempDir() + "qvhop" + UniqueDigits());
            hopperFiles.push_back(files.back());
            line += std::string(QV_FORK_HOPPER) + " " + files.back() + " 20000 20000 & ";
        }
        return line;
    }

    std::vector<std::string> hopperFiles;
    pid_t keeper = 0;
    std::vector<std::string> markers;
};

TEST_P(ProcessTree, HoppersToNewSessionsEndWithTheirCommand)
{
    for (bool interrupt : {false, true}) {
        std::vector<std::string> files;
        const std::string line = StartHoppers(files) + (interrupt ? "sleep 100" : "sleep 1");
        ASSERT_EQ(StartChild(line, "/"), LaunchResult::Started);
        // Running, each in a new session with a new parent every few milliseconds.
        Output output;
        const auto running = [&] { return std::all_of(files.begin(), files.end(), HopperLives); };
        while (!running() && !PollFrame(output)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ASSERT_TRUE(running()) << output.err;
        if (interrupt) {
            EndChildTree();
            CloseChildPipes();
        } else {
            RunToEnd();
        }
        EXPECT_TRUE(FramesUntil([&] { return !AnyHopperLives(files); }, 3.0))
            << (interrupt ? "the interrupt" : "the shell's end") << ": a hopper outlived its command";
    }
}

TEST_P(ProcessTree, OrphansThatEndDuringACommandAreReapedEveryFrame)
{
    ASSERT_EQ(StartChild("i=0; while [ $i -lt 500 ]; do setsid -f true; i=$((i+1)); done; echo flooded; read x", "/"),
              LaunchResult::Started);
    Output output;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (output.out.find("flooded") == std::string::npos && Clock::now() < deadline) {
        PollFrame(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(output.out, "flooded\n") << output.err;
    // The last few may still be ending; a few frames later nothing is left unreaped.
    int zombies = ZombieChildren();
    for (int frame = 0; frame < 60 && zombies > 0; ++frame) {
        PollFrame(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        zombies = ZombieChildren();
    }
    EXPECT_EQ(zombies, 0) << "orphans left unreaped while the command still runs";
    WriteChildInput(reinterpret_cast<const uint8_t*>("\n"), 1);
    RunToEnd();
}

// A terminal without a window (the keeper) runs `setsid sleep A & sleep B` and is killed with
// SIGKILL: its guardian ends the cgroup; without one, only the command's process group.
TEST_P(ProcessTree, TheGuardianEndsTheTreeWhenItsTerminalIsKilled)
{
    const std::string left = NewMarker("1001"), stayed = NewMarker("999");
    const std::string line = "setsid sleep " + left + " & sleep " + stayed;
    const char* keeping = GetParam() == Keeping::Cgroup ? "cgroup" : "walk";
    char* argv[] = {const_cast<char*>(QV_TREE_KEEPER), const_cast<char*>(keeping), const_cast<char*>(line.c_str()),
                    nullptr};
    ASSERT_EQ(posix_spawn(&keeper, QV_TREE_KEEPER, nullptr, nullptr, argv, environ), 0);
    // Seen once is enough: a process's arguments read empty for a moment while it execs
    // (setsid becoming sleep), so a second look could miss one that is there.
    bool leftSeen = false, stayedSeen = false;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!(leftSeen && stayedSeen) && Clock::now() < deadline) {
        leftSeen = leftSeen || !Marked(left).empty();
        stayedSeen = stayedSeen || !Marked(stayed).empty();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(leftSeen);
    ASSERT_TRUE(stayedSeen);
    kill(keeper, SIGKILL);
    waitpid(keeper, nullptr, 0);
    keeper = 0;
    EXPECT_TRUE(FramesUntil([&] { return Marked(stayed).empty(); }, 3.0))
        << "the command's own process group outlived the terminal";
    if (GetParam() == Keeping::Cgroup) {
        EXPECT_TRUE(FramesUntil([&] { return Marked(left).empty(); }, 3.0))
            << "a process in its own session outlived the terminal";
    }
}

INSTANTIATE_TEST_SUITE_P(Keeping, ProcessTree, ::testing::Values(Keeping::Cgroup, Keeping::Walk),
                         [](const ::testing::TestParamInfo<Keeping>& info) {
                             return info.param == Keeping::Cgroup ? "Cgroup" : "Walk";
                         });

}  // namespace
