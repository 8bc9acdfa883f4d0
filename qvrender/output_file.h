// Output files that appear whole or not at all: written under a temporary name in the same
// folder, renamed into place only when everything was written and closed without error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;      // the name the file gets when committed
    std::string tempPath;  // where it is written until then
    std::FILE* file = nullptr;
    bool failed = false;   // a write went wrong; the file will not be committed
    int errorCode = 0;     // errno of the first failed write
};

// Creates the temporary file. Returns 0, or -1 with a one-line reason in error.
int OpenOutput(OutputFile& output, const std::string& path, std::string& error);

// Writes count bytes; a failure is remembered and reported by CloseOutput.
void WriteOutput(OutputFile& output, const void* bytes, size_t count);

// Flushes and closes. Returns 0, or -1 with the reason when any write or the close failed.
int CloseOutput(OutputFile& output, std::string& error);

// Renames the closed temporary file to its final name. Returns 0, or -1 with the reason.
int CommitOutput(OutputFile& output, std::string& error);

// Closes if open and removes the temporary file; safe to call in any state.
void DiscardOutput(OutputFile& output);
