// The file seam on POSIX: stat is the directory test.
#include "seams/files.h"

#include <sys/stat.h>

bool IsDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
