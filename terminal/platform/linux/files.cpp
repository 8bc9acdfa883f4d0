// The file seam on POSIX: "/" joins, "/..." is absolute, stat is the existence test.
#include "seams/files.h"

#include <sys/stat.h>

PathFlavour HostPathFlavour()
{
    return PathFlavour::Posix;
}

bool PathExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}
