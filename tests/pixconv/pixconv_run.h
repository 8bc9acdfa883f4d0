// Running pixconv's whole logic in this process and reading its files: for every pixconv test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pixconv.h"

using Bytes = std::vector<unsigned char>;

inline std::string scratch(const std::string& name) { return testing::TempDir() + "qv_pixconv_" + name; }

inline Bytes readFile(const std::string& path) {
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(Bytes::value_type(c));
    fclose(f);
    return bytes;
}

inline bool exists(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
}

// Runs the program's whole logic with these arguments; returns its status and what it printed.
inline int run(std::vector<std::string> args, std::string& printed) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    int status = pixconvRun(int(argv.size()), argv.data());
    printed = testing::internal::GetCapturedStdout();
    // Text-mode standard output on Windows ends lines with CR LF.
    for (size_t at; (at = printed.find('\r')) != std::string::npos;) printed.erase(at, 1);
    return status;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
