// Drives the POSIX child seam like the frame loop does, for the tests of real processes.
#pragma once
#include "seams/child.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

struct Output {
    std::string out;
    std::string err;
};

inline void Drain(ChildStream stream, std::string& into)
{
    uint8_t buffer[4096];
    while (ChildBytesAvailable(stream) > 0) {
        const int64_t n = ReadChild(stream, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        into.append(reinterpret_cast<char*>(buffer), size_t(n));
    }
}

// One frame's share: what the child wrote so far, then whether it has ended.
inline bool PollFrame(Output& output)
{
    Drain(ChildStream::Error, output.err);
    Drain(ChildStream::Output, output.out);
    return ChildHasEnded();
}

// Polls like the frame loop until the child has ended, then takes what is left.
inline Output RunToEnd(int seconds = 10)
{
    Output output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!PollFrame(output)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "child did not end";
            EndChildTree();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Drain(ChildStream::Error, output.err);
    Drain(ChildStream::Output, output.out);
    CloseChildPipes();
    return output;
}

inline Output RunLine(const std::string& line, const std::string& directory = "/")
{
    EXPECT_EQ(StartChild(line, directory), LaunchResult::Started) << line;
    return RunToEnd();
}

inline bool Alive(pid_t pid)
{
    return kill(pid, 0) == 0;
}

inline pid_t ReadPid(const std::string& text)
{
    return pid_t(std::strtol(text.c_str(), nullptr, 10));
}
