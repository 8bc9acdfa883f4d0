// The child seam on Win32: "cmd.exe /C line" started suspended with three anonymous pipes,
// placed in a kill-on-close job before it runs, polled without ever blocking.
#include "backend.h"
#include "seams/child.h"
#include "quorvane_protocol.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Every handle of the one child; 0 when there is none, reset to 0 right after closing.
struct ChildHandles {
    HANDLE stdinRead;
    HANDLE stdinWrite;
    HANDLE stdoutRead;
    HANDLE stdoutWrite;
    HANDLE stderrRead;
    HANDLE stderrWrite;
    HANDLE process;
    HANDLE thread;
    HANDLE job;
};

ChildHandles Child{};
// The input pipe was put in no-wait mode; without it no event is ever written (a write could
// wait for a child that does not read).
bool InputNoWait = false;

// Bytes per write to a child's input in no-wait mode: a few records, far below a pipe's buffer.
constexpr DWORD kInputPiece = 512;

// CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW.
constexpr DWORD kCreationFlags = 0x08000204;

void CloseIfOpen(HANDLE& handle)
{
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

// Both ends start inheritable; then only the child's end stays so.
bool CreateChildPipe(HANDLE& read, HANDLE& write, bool childReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        read = nullptr;
        write = nullptr;
        return false;
    }
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, childReads ? HANDLE_FLAG_INHERIT : 0);
    SetHandleInformation(write, HANDLE_FLAG_INHERIT, childReads ? 0 : HANDLE_FLAG_INHERIT);
    return true;
}

// A job whose last handle, when closed, ends every process in it; 0 when none can be made.
HANDLE CreateKillOnCloseJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return job;
}

void CloseProcessHandles()
{
    CloseIfOpen(Child.process);
    CloseIfOpen(Child.thread);
    // The job's only handle: closing it ends whatever the command left running.
    CloseIfOpen(Child.job);
}

HANDLE ReadEnd(ChildStream stream)
{
    return stream == ChildStream::Output ? Child.stdoutRead : Child.stderrRead;
}

}  // namespace

LaunchResult StartChild(const std::string& line, const std::string& directory)
{
    if (!CreateChildPipe(Child.stdinRead, Child.stdinWrite, true) ||
        !CreateChildPipe(Child.stdoutRead, Child.stdoutWrite, false) ||
        !CreateChildPipe(Child.stderrRead, Child.stderrWrite, false)) {
        return LaunchResult::PipesFailed;
    }
    // The terminal's end of the input pipe never waits: a write takes what fits and returns,
    // so a program that does not read its input cannot hold the frame loop. An anonymous pipe
    // is a named pipe, so the mode can be set on it; simpler than a writer thread, which
    // would sit blocked in WriteFile on a pipe no one reads.
    DWORD noWait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    InputNoWait = SetNamedPipeHandleState(Child.stdinWrite, &noWait, nullptr, nullptr) != FALSE;
    // Every command inherits the feature list; the system serialises changes to the
    // environment, so no other thread of the terminal sees it half made.
    SetEnvironmentVariableA(kFeaturesVariable, kFeatures);
    // The whole line, never cut: one too long for the system makes CreateProcessA fail.
    std::string text = "cmd.exe /C " + line;
    std::vector<char> commandLine(text.begin(), text.end());
    commandLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Child.stdinRead;
    startup.hStdOutput = Child.stdoutWrite;
    startup.hStdError = Child.stderrWrite;

    Child.process = nullptr;
    Child.thread = nullptr;
    Child.job = CreateKillOnCloseJob();
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, kCreationFlags, nullptr, directory.c_str(),
                        &startup, &started)) {
        CloseChildPipes();
        CloseIfOpen(Child.job);
        return LaunchResult::RunFailed;
    }
    Child.process = started.hProcess;
    Child.thread = started.hThread;
    CloseIfOpen(Child.stdinRead);
    CloseIfOpen(Child.stdoutWrite);
    CloseIfOpen(Child.stderrWrite);
    // Assigned while still suspended, so everything it starts belongs to the job from the start.
    if (Child.job != nullptr) {
        AssignProcessToJobObject(Child.job, Child.process);
    }
    ResumeThread(Child.thread);
    return LaunchResult::Started;
}

int64_t ChildBytesAvailable(ChildStream stream)
{
    HANDLE pipe = ReadEnd(stream);
    DWORD available = 0;
    if (pipe == nullptr || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        return -1;
    }
    return available;
}

int64_t ReadChild(ChildStream stream, uint8_t* buffer, uint32_t capacity)
{
    HANDLE pipe = ReadEnd(stream);
    DWORD count = 0;
    if (pipe == nullptr || !ReadFile(pipe, buffer, capacity, &count, nullptr)) {
        return -1;
    }
    return count;
}

void WriteChildInput(const uint8_t* bytes, uint32_t count)
{
    if (Child.stdinWrite == nullptr) {
        return;
    }
    // The reply fits the empty pipe's buffer, so the write returns at once. Not flushed, on
    // purpose: FlushFileBuffers on a pipe waits until the child has read, so a child that
    // never reads its input froze the terminal; an anonymous pipe holds nothing back anyway.
    DWORD written = 0;
    WriteFile(Child.stdinWrite, bytes, count, &written, nullptr);
}

int64_t WriteChildInputNow(const uint8_t* bytes, uint32_t count)
{
    if (Child.stdinWrite == nullptr || !InputNoWait) {
        return -1;
    }
    // Without waiting: what fits in the pipe goes, 0 bytes while it is full. A write that does
    // not fit whole may take nothing at all, so the bytes go in small pieces until one is not
    // taken whole. A closed reading end fails the write (broken pipe) and ends nothing of the
    // terminal's.
    uint32_t total = 0;
    while (total < count) {
        const DWORD piece = std::min<DWORD>(kInputPiece, count - total);
        DWORD written = 0;
        if (!WriteFile(Child.stdinWrite, bytes + total, piece, &written, nullptr)) {
            return total > 0 ? int64_t(total) : -1;
        }
        total += written;
        if (written < piece) {
            break;
        }
    }
    return total;
}

bool ChildHasEnded()
{
    if (Child.process == nullptr) {
        return false;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(Child.process, &code)) {
        return false;
    }
    // A child may itself exit with 259 (STILL_ACTIVE): then only the signalled handle tells.
    if (code == STILL_ACTIVE && WaitForSingleObject(Child.process, 0) != WAIT_OBJECT_0) {
        return false;
    }
    CloseProcessHandles();
    return true;
}

void EndChildTree()
{
    if (Child.job != nullptr) {
        TerminateJobObject(Child.job, 1);
    } else if (Child.process != nullptr) {
        TerminateProcess(Child.process, 1);
    }
    CloseProcessHandles();
}

void CloseChildPipes()
{
    CloseIfOpen(Child.stdinRead);
    CloseIfOpen(Child.stdinWrite);
    CloseIfOpen(Child.stdoutRead);
    CloseIfOpen(Child.stdoutWrite);
    CloseIfOpen(Child.stderrRead);
    CloseIfOpen(Child.stderrWrite);
}

// Nothing to prepare: each command's job gathers all it starts, and a write to a child that
// has gone fails instead of ending the terminal.
void PrepareChildren() {}

void EndChildren()
{
    // Closing the job's only handle ends all it holds, as the process exit would.
    CloseProcessHandles();
    CloseChildPipes();
}
