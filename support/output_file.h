// Output files that appear whole or not at all. A regular file or a new name is written under
// a temporary name in the same folder and renamed into place only when everything was written
// and closed without error. A device, a FIFO or anything else that is not a regular file is
// written directly: renaming over it would replace it. A symbolic link is followed, so its
// target gets the bytes and the link stays a link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;      // the name asked for, as messages show it
    std::string target;    // path with its symbolic links followed: the file that gets the bytes
    std::string tempPath;  // where it is written until committed; empty when written directly
    std::FILE* file = nullptr;
    bool failed = false;  // a write went wrong; the file will not be committed
    int errorCode = 0;    // errno of the first failed write
};

// Opens the temporary file, or the target itself when it is not a regular file. An existing
// regular file that cannot be opened for writing is refused, not replaced. Returns 0, or -1
// with a one-line reason in error.
int OpenOutput(OutputFile& output, const std::string& path, std::string& error);

// Writes count bytes; a failure is remembered and reported by CloseOutput.
void WriteOutput(OutputFile& output, const void* bytes, size_t count);

// Flushes and closes. Returns 0, or -1 with the reason when any write or the close failed.
int CloseOutput(OutputFile& output, std::string& error);

// Renames the closed temporary file to the target (nothing to do for a direct write).
// Returns 0, or -1 with the reason.
int CommitOutput(OutputFile& output, std::string& error);

// Closes if open and removes the temporary file; safe to call in any state. A target written
// directly is never removed.
void DiscardOutput(OutputFile& output);
