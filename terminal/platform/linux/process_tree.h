// How the Linux host keeps and ends a command's process tree: a cgroup for the commands,
// a walk over the terminal's descendants, and a guardian that outlives the terminal.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

// ---- the child seam's own (child.cpp) ----

// From a signal handler: SIGKILL to the commands' cgroup and the running command's group.
void EndChildTreeNow();

// ---- the launch (launch.cpp) ----

// Starts /bin/sh -c line in directory, in the commands' cgroup when they use it, in its own
// session, with streams as its standard input, output and error; its pid, -1 when it did not
// run.
pid_t LaunchShell(const std::string& line, const std::string& directory, const int streams[3]);

// ---- the command cgroup (command_cgroup.cpp) ----

// Creates the commands' cgroup (v2) below the terminal's own; false where the system offers
// no cgroup this process may create and fill.
bool CreateCommandCgroup();
// Whether commands start in the cgroup (only when it exists); on from its creation. Off, the
// walk alone ends the trees, as where the system offers no cgroup.
void UseCommandCgroup(bool use);
// The cgroup's cgroup.procs, open for writing; -1 when commands do not use the cgroup. A
// child writes "0" to it before its exec to move itself in.
int CommandCgroupProcsFd();
// The cgroup's folder; empty when there is none.
const std::string& CommandCgroupFolder();
// SIGKILL to every process in the cgroup at once: a fork during the kill is killed too.
// Async-signal-safe.
void KillCommandCgroup();
// True while a process in the cgroup whose cgroup.events is named has not exited yet; only
// system calls, so the guardian may ask too.
bool CgroupPopulated(const char* events);
bool CommandCgroupPopulated();

// ---- the walk (tree_walk.cpp) ----

using Deadline = std::chrono::steady_clock::time_point;

// Reaps ended children of the terminal, calling reaped for each; false when the deadline
// came before the last one.
bool ReapChildren(void (*reaped)(pid_t pid), Deadline deadline);
// One pass over the terminal's descendants, spared and its own left out: each gets SIGKILL
// before its children are read, so it cannot add any. Returns how many were signalled;
// complete is false when the deadline cut the pass short.
size_t KillDescendants(pid_t spared, Deadline deadline, bool& complete);

// ---- the guardian (guardian.cpp) ----

// Forks the guardian, which ends the cgroup in folder (may be empty) and the last process
// group it was told of once the terminal is gone, however it went. Needs a single thread.
void StartGuardian(const std::string& folder);
pid_t GuardianPid();
// The process group that runs now (0 for none), for the guardian's last resort.
void TellGuardian(pid_t group);
// A reaped child that was the guardian is forgotten.
void ForgetGuardian(pid_t reaped);
// Lets the guardian go (it tidies up the cgroup) and waits a moment for it.
void StopGuardian();
