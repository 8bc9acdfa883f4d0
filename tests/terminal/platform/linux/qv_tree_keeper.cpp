// qv_tree_keeper cgroup|walk LINE: a terminal without a window, for the tests of what
// happens when the terminal itself is killed. It runs LINE as a command and polls it like the
// frame loop, discarding its output, until it is killed.
#include "backend.h"
#include "linux/process_tree.h"
#include "seams/child.h"

#include <unistd.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    PrepareChildren();
    UseCommandCgroup(std::strcmp(argv[1], "cgroup") == 0);
    if (StartChild(argv[2], "/") != LaunchResult::Started) {
        return 1;
    }
    uint8_t buffer[4096];
    for (;;) {
        for (ChildStream stream : {ChildStream::Output, ChildStream::Error}) {
            while (ChildBytesAvailable(stream) > 0 && ReadChild(stream, buffer, sizeof buffer) > 0) {
            }
        }
        ChildHasEnded();
        usleep(16000);
    }
}
