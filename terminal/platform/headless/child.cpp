// The child seam without processes: no command can be started, so every launch fails the way
// a missing program does and the console shows the launch error.
#include "seams/child.h"

LaunchResult StartChild(const std::string&, const std::string&)
{
    return LaunchResult::RunFailed;
}

int64_t ChildBytesAvailable(ChildStream)
{
    return -1;
}

int64_t ReadChild(ChildStream, uint8_t*, uint32_t)
{
    return -1;
}

void WriteChildInput(const uint8_t*, uint32_t) {}

int64_t WriteChildInputNow(const uint8_t*, uint32_t)
{
    return -1;
}

bool ChildHasEnded()
{
    return false;
}

void EndChildTree() {}

void CloseChildPipes() {}
