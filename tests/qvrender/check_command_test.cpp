// qvrender --check as a user runs it: what it prints and its exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "qvrender_run.h"
#include "stream_bytes.h"

namespace {

// Each test starts from the same inputs: a stream with nothing to report, one with two findings
// and a directory named like a stream file.
class CheckCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile("clean.bin", Cat({Cmd(OP_HELLO), ColorCmd(0xFF00FF00), Cmd(OP_CLEAR)}));
        // The hello byte is at 0 and OP_SCALE with its operand fills 1 and 2, so the stray 0C is
        // at offset 3.
        WriteFile("scale0.bin", Cat({Cmd(OP_HELLO), Cmd(OP_SCALE, {0}), Cmd(0x0C)}));
        // Making a folder that is already there is no error, so a second SetUp in the same working
        // folder passes.
        std::filesystem::create_directories("folder.bin");
    }
};

TEST_F(CheckCommandTest, PrintsFindingsAndTellsByItsStatus)
{
    // An empty input leaves standard input unredirected; "-" needs one, since the stream then
    // comes from there.
    struct Case {
        std::string arguments;
        std::string input;
        int status;
        std::string out;
    };
    // 0D 0A and 1A inside the colour: read as text, the offsets after them would shift.
    WriteFile("binary.bin", Cat({ColorCmd(0x1A0A0D1A), ToneCmd(9, 1, 440)}));
    // Status 0 goes with no output and 1 with at least one finding. In binary.bin the colour
    // command fills bytes 0 to 4, which puts OP_TONE at 5.
    const Case cases[] = {
        {"--check clean.bin", "", 0, ""},
        {"--check scale0.bin", "", 1,
         "offset 1: OP_SCALE 0 is taken as 1\n"
         "offset 3: 1 byte that is no command, skipped: 0C \".\"\n"},
        {"--check -", "binary.bin", 1, "offset 5: OP_TONE channel 9 is above 3: ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Qvrender(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CheckCommandTest, AWrongCommandLineIsStatus2WithOneLine)
{
    // In turn: no file, two files, a size option in front, the option after the file, a file that
    // does not exist, and a directory.
    for (const char* arguments : {"--check", "--check clean.bin scale0.bin", "-s 10x10 --check clean.bin",
                                  "clean.bin --check", "--check missing.bin", "--check folder.bin"}) {
        SCOPED_TRACE(arguments);
        const Outcome run = Qvrender(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // rfind from position 0 can match only at the very start, so this checks the prefix.
        EXPECT_EQ(run.err.rfind("qvrender: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
