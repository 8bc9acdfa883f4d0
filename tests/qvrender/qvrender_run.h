// qvrender run as a user runs it, and its files read back: shared by the qvrender tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stream_bytes.h"

// qvrender beside the test program; set by main.
extern std::string QvrenderPath;

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs qvrender with standard output and error in stdout.txt and stderr.txt, and input as
// standard input when given. Arguments must not need quoting.
Outcome Qvrender(const std::string& arguments, const std::string& input = "");

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB per pixel
};

// Reads an RGB PNG back; a failure to read is a test failure.
Picture ReadPng(const std::string& path);

// Every file left in a folder, sorted, to prove a failed run leaves nothing behind.
std::vector<std::string> FilesIn(const std::string& folder);

void FreshFolder(const std::string& folder);
