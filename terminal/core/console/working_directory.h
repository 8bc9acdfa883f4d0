// The shell's working directory, kept as a list of path components.
#pragma once
#include <string>
#include <vector>

// Sets the directory from a text such as "C:/Windows/System32" (split on '/').
void SetWorkingDirectory(const std::string& text);

// The components joined with the host's separator: the prompt and the children's directory.
std::string DirectoryText();
