// Runs a command line through the system's shell and gives the program's exit status.
#pragma once
#include <string>

int RunCommandLine(const std::string& line);
