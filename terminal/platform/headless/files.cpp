// The file seam without a file system: paths read the way the build's target reads them, and
// none exists, so every cd fails and the directory stays where the program put it.
#include "seams/files.h"

PathFlavour HostPathFlavour()
{
#ifdef _WIN32
    return PathFlavour::Windows;
#else
    return PathFlavour::Posix;
#endif
}

bool PathExists(const std::string&)
{
    return false;
}
