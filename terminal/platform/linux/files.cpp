// The file seam on POSIX: stat is the existence test.
#include "seams/files.h"

#include <sys/stat.h>

bool PathExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}
