// The command line of qvrender --check: reads the stream in chunks and prints each finding.
#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "read_stream.h"

namespace {

constexpr int kFindings = 1;
constexpr int kBadInvocation = 2;

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "qvrender: %s\n", reason.c_str());
    return kBadInvocation;
}

void PrintFinding(const Finding& finding)
{
    std::printf("offset %llu: %s\n", (unsigned long long)finding.offset, finding.message.c_str());
}

}  // namespace

bool IsCheckCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            return true;
        }
    }
    return false;
}

int RunCheckCommand(int argc, char** argv)
{
    // IsCheckCommand finds --check at any position, so the strict form is enforced here: "in
    // --check" also has argc 3 but fails on argv[1].
    if (argc != 3 || std::strcmp(argv[1], "--check") != 0) {
        return Fail("--check takes one STREAM and no other argument (qvrender --check STREAM)");
    }
    if (argv[2][0] == '\0') {
        return Fail("empty file name");
    }
    StreamCheck check;
    check.sink = PrintFinding;
    std::string error;
    const ChunkSink take = [&check](const uint8_t* bytes, size_t count) { CheckBytes(check, bytes, count); };
    if (ReadStream(argv[2], take, error) != 0) {
        // Findings already printed go out before the reason does, which keeps the order when both
        // streams share a terminal. EndCheck is skipped on this path, so a read error is not
        // reported as a command cut short.
        std::fflush(stdout);
        return Fail(error);
    }
    // Must come before the count is read: an open run or a cut command adds its finding only here.
    EndCheck(check);
    return check.findings == 0 ? 0 : kFindings;
}
