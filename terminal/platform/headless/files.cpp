// The file seam without a file system: no directory exists, so every cd fails and the
// directory stays where the program put it. The path rules are the target's (its path_flavour.cpp).
#include "seams/files.h"

bool IsDirectory(const std::string&)
{
    return false;
}
