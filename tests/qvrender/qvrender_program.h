// qvrender run as a user runs it, from the tests' working folder: files in, status and
// standard output and error back.
#pragma once
#include <string>

#include "stream_bytes.h"

// Where the built qvrender is; main sets it before any test runs.
extern std::string QvrenderPath;

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
// The file's text with Wine's CR LF line ends made LF.
std::string ReadText(const std::string& path);

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Arguments must not need quoting: every name used here is a plain word. input, when given,
// is the file standard input reads.
Outcome Qvrender(const std::string& arguments, const std::string& input = "");
