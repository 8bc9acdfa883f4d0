// Standard output for the log's writer thread: the C runtime's descriptor 1, whose text mode
// writes each "\n" as "\r\n" as printf did, with no stdio buffer that an exit could try to
// flush into a pipe nobody reads.
#include "seams/standard_output.h"

#include <io.h>

#include <climits>

void WriteStandardOutput(const char* bytes, size_t count)
{
    while (count > 0) {
        const unsigned piece = count > INT_MAX ? unsigned(INT_MAX) : unsigned(count);
        const int written = _write(1, bytes, piece);
        if (written <= 0) {
            return;
        }
        bytes += written;
        count -= size_t(written);
    }
}
