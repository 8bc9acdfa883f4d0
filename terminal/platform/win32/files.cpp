// The file-system seam on Windows: "\\" paths with drive letters, the C run-time status query.
#include <sys/stat.h>

#include "seams/files.h"

PathFlavour HostPathFlavour()
{
    return PathFlavour::Windows;
}

bool IsDirectory(const std::string& path)
{
    struct _stat64i32 status;
    return _stat64i32(path.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}
