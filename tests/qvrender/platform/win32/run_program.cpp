#include "run_program.h"

#include <cstdlib>

// cmd.exe hands back the program's exit code unchanged. -1 means cmd.exe itself could not be
// started (seen under Wine on a loaded machine), never a status of qvrender's: try again.
int RunCommandLine(const std::string& line)
{
    int status = -1;
    for (int attempt = 0; attempt < 3 && status == -1; ++attempt) {
        status = std::system(line.c_str());
    }
    return status;
}
