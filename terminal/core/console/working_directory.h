// The shell's working directory, kept as a list of path components.
#pragma once
#include <string>
#include <vector>

// Path components from the root or drive onward; never empty once set. A component may be
// empty, carry trailing spaces, or be "." or ".." after a replacement; it holds no separator.
using PathPieces = std::vector<std::string>;
extern PathPieces WorkingDirectory;

// Sets the directory from a text such as "C:/Windows/System32" (split on '/').
void SetWorkingDirectory(const std::string& text);

// The components joined with the host's separator: the prompt and the children's directory.
std::string DirectoryText();

// The pieces between '/' characters, empty ones included: "" gives one empty piece,
// "a/" gives "a" and "", "/a" gives "" and "a".
PathPieces SplitPath(const std::string& text);

// Each component followed by the host's separator, the last separator dropped; an empty
// list gives "". On POSIX a lone empty component (the root) reads "/".
std::string JoinPath(const PathPieces& components);

// Relative change: ".." drops the last component, "." is skipped, anything else (the empty
// piece too) is logged as "dir=<piece>" and appended. Refused when the result is empty or
// does not exist; the directory is then unchanged. Returns 0 or -1.
int ChangeDirectory(const PathPieces& pieces);

// Absolute change: the pieces, unchanged, become the directory if their joined path exists.
// Returns 0 or -1.
int ReplaceDirectory(const PathPieces& pieces);
