// Points the connection at temporary files, so a test can feed the reply and read the stream.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection.h"

// Scratch files in the test's temporary folder (tmpfile() wants the drive root on Windows).
struct StreamCapture {
    std::string outPath = testing::TempDir() + "qv_capture_out";
    std::string inPath = testing::TempDir() + "qv_capture_in";
    FILE* out = fopen(outPath.c_str(), "w+b");
    FILE* in = fopen(inPath.c_str(), "w+b");

    StreamCapture() {
        cmdOut = out;
        cmdIn = in;
        cmd_reset();
    }
    ~StreamCapture() {
        cmdOut = stdout;
        cmdIn = stdin;
        fclose(out);
        fclose(in);
        remove(outPath.c_str());
        remove(inPath.c_str());
    }
    // What the terminal will answer.
    void reply(const std::vector<unsigned char>& bytes) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), in);
        rewind(in);
    }
    // Everything written to the stream so far.
    std::vector<unsigned char> written() {
        fflush(out);
        long end = ftell(out);
        std::vector<unsigned char> bytes(size_t(end > 0 ? end : 0));
        rewind(out);
        if (!bytes.empty()) bytes.resize(fread(bytes.data(), 1, bytes.size(), out));
        fseek(out, 0, SEEK_END);
        return bytes;
    }
};

// The frame assembled so far in cmds.
inline std::vector<unsigned char> frameBytes() { return std::vector<unsigned char>(cmds, cmds + cmdp); }
