// The file seam on Windows: the C run-time status query is the directory test.
#include "seams/files.h"

#include <sys/stat.h>

bool IsDirectory(const std::string& path)
{
    struct _stat64i32 status;
    return _stat64i32(path.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}
