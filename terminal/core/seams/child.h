// Seam: one child command with its three pipes, and the ending of it and all it started.
// At most one child exists at a time; its handles live in the backend.
#pragma once
#include <cstdint>
#include <string>

enum class LaunchResult {
    Started,      // the child runs; its ends of the pipes are closed in the terminal
    PipesFailed,  // no child; pipe ends created so far stay open until CloseChildPipes
    RunFailed,    // no child; every pipe end and the job are closed
};

// Starts the system's command interpreter on line ("cmd.exe /C line", "/bin/sh -c line") in
// directory, with standard input, output and error on pipes. The whole line is passed.
LaunchResult StartChild(const std::string& line, const std::string& directory);

enum class ChildStream { Output, Error };

// Bytes that can be read now without blocking; -1 when the query fails or the pipe is closed.
int64_t ChildBytesAvailable(ChildStream stream);

// Reads up to capacity bytes (only after ChildBytesAvailable reported some); <= 0 on failure.
int64_t ReadChild(ChildStream stream, uint8_t* buffer, uint32_t capacity);

// Writes to the child's standard input without waiting for the child to read it (no flush:
// on a pipe that waits for the reader); the result is not examined.
void WriteChildInput(const uint8_t* bytes, uint32_t count);

// Writes what the child's standard input takes now, never waiting for the child to read:
// the bytes written (0 while its pipe is full), or -1 when there is no pipe or the child
// closed its end (no signal ends the terminal for it).
int64_t WriteChildInputNow(const uint8_t* bytes, uint32_t count);

// True once the child has ended: then its process handles are released and whatever it
// started is ended. False while it runs, when the query fails, or when there is no child.
bool ChildHasEnded();

// Ends the child and everything it started now (the interrupt) and releases its process
// handles; the pipes stay open so what is left in them can still be drained.
void EndChildTree();

// Closes every pipe end that is still open.
void CloseChildPipes();
