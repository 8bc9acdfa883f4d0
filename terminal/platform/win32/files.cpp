// The file seam on Windows: "\\" paths with drive letters, the C run-time status query.
#include "seams/files.h"

#include <sys/stat.h>

PathFlavour HostPathFlavour()
{
    return PathFlavour::Windows;
}

bool PathExists(const std::string& path)
{
    struct _stat64i32 status;
    return _stat64i32(path.c_str(), &status) == 0;
}
