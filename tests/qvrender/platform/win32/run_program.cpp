#include "run_program.h"

#include <cstdlib>

// cmd.exe hands back the program's exit code unchanged.
int RunCommandLine(const std::string& line)
{
    return std::system(line.c_str());
}
