// Sends standard output to /dev/null while it lives, so the interpreter's log lines cost what
// they cost in Terminal without drowning the benchmark's own report. Native builds only.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class SilentStdout {
public:
    SilentStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~SilentStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    SilentStdout(const SilentStdout&) = delete;
    SilentStdout& operator=(const SilentStdout&) = delete;

private:
    int saved;
};
