// How the test clients wait for the test: a file it creates in their working directory.
#pragma once
#include <chrono>
#include <cstdio>
#include <thread>

// Returns once the file exists, or after a minute, so a failed test leaves nothing running
// for long.
inline void WaitForFile(const char* name)
{
    for (int i = 0; i < 6000; ++i) {
        if (FILE* file = std::fopen(name, "r")) {
            std::fclose(file);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
