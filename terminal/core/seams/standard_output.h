// Seam: the host's standard output, where the terminal's log goes.
#pragma once
#include <cstddef>

// Writes all of the bytes, waiting for the reader as long as it takes; stops at an error
// (a reader that has gone). Only the log's writer thread calls it, so no frame waits for it.
void WriteStandardOutput(const char* bytes, size_t count);
