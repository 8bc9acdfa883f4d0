// Standard output for the log's writer thread: the descriptor itself, with no stdio buffer
// that an exit could try to flush into a pipe nobody reads.
#include "seams/standard_output.h"

#include <cerrno>
#include <unistd.h>

void WriteStandardOutput(const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        count -= size_t(written);
    }
}
