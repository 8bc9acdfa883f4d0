/*
 * Answers the file seam from FakeFiles and logs each directory query.
 */
#include "fake_files.h"

FakeFilesRecord FakeFiles;

PathFlavour HostPathFlavour()
{
    return FakeFiles.flavour;
}

bool IsDirectory(const std::string& path)
{
    FakeFiles.queries.push_back(path);
    return FakeFiles.existing.count(path) > 0;
}
