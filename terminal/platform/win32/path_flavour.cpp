// The path rules of Windows: "\\" joins, drive letters make a path absolute. Alone in its file
// so the headless stand-in, which has no file system, reads paths as the target does.
#include "seams/files.h"

PathFlavour HostPathFlavour()
{
    return PathFlavour::Windows;
}
