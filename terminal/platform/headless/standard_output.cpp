// Standard output without a terminal: stdio's, which qvrender and the benchmarks already use.
#include "seams/standard_output.h"

#include <cstdio>

void WriteStandardOutput(const char* bytes, size_t count)
{
    std::fwrite(bytes, 1, count, stdout);
}
