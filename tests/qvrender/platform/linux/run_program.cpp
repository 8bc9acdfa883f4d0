/*
 * Runs a command line through the shell and returns its exit status, or -1 without a normal exit.
 */
#include "run_program.h"

#include <cstdlib>
#include <sys/wait.h>

int RunCommandLine(const std::string& line)
{
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
