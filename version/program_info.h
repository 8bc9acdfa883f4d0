// --help and --version, answered alike by every program before it touches anything else.
#pragma once
#include <cstdio>
#include <cstring>

#include "quorvane_version.h"

// When the only argument is --help or --version, prints the usage or "NAME VERSION" on
// standard output and returns true: the program then ends with status 0.
inline bool AnswersInfoOption(int argc, char** argv, const char* name, const char* usage)
{
    if (argc != 2) {
        return false;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, QUORVANE_VERSION);
        return true;
    }
    return false;
}
