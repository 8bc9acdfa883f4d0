// Seam: the file system as the shell's working directory sees it.
#pragma once
#include <string>

// The path rules of the target: Windows joins with "\\", takes "X:" arguments as absolute and
// turns "\\" into "/"; POSIX joins with "/", takes "/..." as absolute and keeps backslashes.
enum class PathFlavour { Windows, Posix };
PathFlavour HostPathFlavour();

// The file-status query of cd: true only for a directory, so a regular file is never taken
// as the place where commands run.
bool IsDirectory(const std::string& path);
