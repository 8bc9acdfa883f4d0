// The shell: the built-ins about, cls and cd; every other line runs as a child.
#pragma once
#include <string>

void ExecuteCommand(const std::string& line);
