// The file seam for unit tests: a chosen path flavour and a set of paths that exist.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "seams/files.h"

struct FakeFilesRecord {
    PathFlavour flavour = PathFlavour::Windows;
    std::set<std::string> existing;    // the directories
    std::vector<std::string> queries;  // every path IsDirectory was asked about
};

extern FakeFilesRecord FakeFiles;
