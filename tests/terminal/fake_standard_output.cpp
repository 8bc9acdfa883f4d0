// The standard-output seam for unit tests: the writer thread's bytes go to stdio's stdout,
// where the tests capture them.
#include "seams/standard_output.h"

#include <cstdio>

void WriteStandardOutput(const char* bytes, size_t count)
{
    std::fwrite(bytes, 1, count, stdout);
}
