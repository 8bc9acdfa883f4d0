// Ending a command that leaves 1700 sleeping processes: from its shell's end to the frame
// whose ChildHasEnded reports everything ended and reaped, with the commands' cgroup and with
// the walk alone. It must cost about the size of the tree, not the machine's process count
// per process. The physical limit is the kernel's own work for the same count: this program
// forks as many children, kills each and reaps them, timed in the same run; each case
// reports its time as a multiple of it (vs_kernel), and its longest frame meanwhile.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "linux/process_tree.h"
#include "seams/child.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTree = 1700;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds to kill and reap kTree children of this process that only wait.
double KernelSeconds()
{
    std::vector<pid_t> children;
    for (int i = 0; i < kTree; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            pause();
            _exit(0);
        }
        children.push_back(pid);
    }
    const auto start = Clock::now();
    for (pid_t pid : children) {
        kill(pid, SIGKILL);
    }
    for (pid_t pid : children) {
        waitpid(pid, nullptr, 0);
    }
    return Seconds(start);
}

// Starts the tree and waits until all of it runs: the shell says so, then reads a line.
void StartTree()
{
    const std::string line = "i=0; while [ $i -lt " + std::to_string(kTree) +
                             " ]; do sleep 1000 & i=$((i+1)); done; echo ready; read x";
    StartChild(line, "/");
    uint8_t buffer[64];
    for (bool ready = false; !ready;) {
        ChildHasEnded();
        ready = ChildBytesAvailable(ChildStream::Output) > 0 &&
                ReadChild(ChildStream::Output, buffer, sizeof buffer) > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Frames back to back from the shell's end until the tree is over; longest notes the
// longest frame, the time the window could not be drawn.
double EndSeconds(double& longest)
{
    const auto start = Clock::now();
    WriteChildInput(reinterpret_cast<const uint8_t*>("\n"), 1);
    for (bool ended = false; !ended;) {
        const auto frame = Clock::now();
        ended = ChildHasEnded();
        longest = std::max(longest, Seconds(frame));
    }
    const double seconds = Seconds(start);
    CloseChildPipes();
    return seconds;
}

void EndTree(benchmark::State& state, bool useCgroup)
{
    PrepareChildren();
    UseCommandCgroup(useCgroup);
    if (useCgroup && CommandCgroupProcsFd() < 0) {
        state.SkipWithError("no cgroup v2 here that this process may create and fill");
        return;
    }
    const double kernel = KernelSeconds();
    double total = 0, longest = 0;
    for (auto _ : state) {
        StartTree();
        const double seconds = EndSeconds(longest);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["vs_kernel"] = total / double(state.iterations()) / kernel;
    state.counters["us_per_process"] = 1e6 * total / double(state.iterations()) / kTree;
    state.counters["longest_frame_ms"] = 1e3 * longest;
}

void BM_EndTreeCgroup(benchmark::State& state)
{
    EndTree(state, true);
}

void BM_EndTreeWalk(benchmark::State& state)
{
    EndTree(state, false);
}

}  // namespace

BENCHMARK(BM_EndTreeCgroup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndTreeWalk)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
