// The POSIX child seam against real processes: streams, launch failures, what the child
// inherits, its session, and the ending of everything it started.
#include "backend.h"
#include "child_driver.h"
#include "fill_child_input.h"
#include "seams/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

class PosixChild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareChildren(); }
};

TEST_F(PosixChild, ShellLineDirectoryAndBothStreams)
{
    struct Case {
        const char* line;
        const char* directory;
        const char* out;
        const char* err;
    } cases[] = {
        {"echo out; echo err >&2", "/", "out\n", "err\n"},
        {"pwd", "/usr", "/usr\n", ""},
        // The whole line reaches the shell: quoting, pipes and a backslash as a plain byte.
        {"printf '%s\\n' 'a b' | tr a-z A-Z", "/", "A B\n", ""},
        {"printf '%s\\n' 'a\\b'", "/", "a\\b\n", ""},
        {"", "/", "", ""},
    };
    for (const Case& c : cases) {
        const Output output = RunLine(c.line, c.directory);
        EXPECT_EQ(output.out, c.out) << c.line;
        EXPECT_EQ(output.err, c.err) << c.line;
    }
}

TEST_F(PosixChild, LaunchFailsInAMissingDirectoryAndLeavesNoPipes)
{
    EXPECT_EQ(StartChild("echo hi", "/no/such/directory/qv"), LaunchResult::RunFailed);
    EXPECT_EQ(ChildBytesAvailable(ChildStream::Output), -1);
    EXPECT_EQ(ChildBytesAvailable(ChildStream::Error), -1);
    EXPECT_FALSE(ChildHasEnded());
}

TEST_F(PosixChild, ChildGetsOnlyItsThreeStreamsItsOwnSessionAndDefaultSigpipe)
{
    // A descriptor of the terminal without close-on-exec, like one a library opened.
    const int inheritable = open("/dev/null", O_RDONLY);
    ASSERT_GE(inheritable, 3);
    // Descriptors of the shell itself, tested one by one so the test opens none.
    EXPECT_EQ(RunLine("i=0; while [ $i -lt 256 ]; do [ -e /proc/$$/fd/$i ] && echo $i; i=$((i+1)); done").out,
              "0\n1\n2\n");
    close(inheritable);
    // Field 6 of /proc/PID/stat is the session id: the shell leads its own.
    EXPECT_EQ(RunLine("read -r p c s pp g sid rest < /proc/$$/stat; [ $sid = $$ ] && echo own").out, "own\n");
    // The terminal ignores SIGPIPE; a child must not: yes ends quietly when head is done.
    const Output output = RunLine("yes | head -n 1");
    EXPECT_EQ(output.out, "y\n");
    EXPECT_EQ(output.err, "");
}

TEST_F(PosixChild, EndOfTheShellEndsEverythingItStarted)
{
    struct Case {
        const char* what;
        const char* line;
    } cases[] = {
        {"background job", "sleep 1000 & echo $!"},
        {"left the group and the session", "setsid -f sh -c 'echo $$; exec sleep 1000'; sleep 0.2"},
        {"double fork", "( sh -c 'echo $$; exec sleep 1000' & ) ; sleep 0.2"},
    };
    for (const Case& c : cases) {
        const Output output = RunLine(c.line);
        const pid_t started = ReadPid(output.out);
        ASSERT_GT(started, 0) << c.what << ": " << output.out << output.err;
        EXPECT_FALSE(Alive(started)) << c.what;
    }
}

TEST_F(PosixChild, EndChildTreeEndsAChildWaitingForInput)
{
    ASSERT_EQ(StartChild("echo $$; cat", "/"), LaunchResult::Started);
    std::string out;
    for (int i = 0; i < 1000 && out.empty(); ++i) {
        Drain(ChildStream::Output, out);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const pid_t shell = ReadPid(out);
    ASSERT_GT(shell, 0);
    EXPECT_FALSE(ChildHasEnded());
    EndChildTree();
    // The ending may take a few frames' slices on a loaded machine; each frame asks once.
    bool handled = false;
    for (int frame = 0; frame < 500 && Alive(shell); ++frame) {
        // The interrupted child counts as handled: nothing is reported as having ended.
        handled = handled || ChildHasEnded();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(Alive(shell));
    EXPECT_FALSE(handled);
    EXPECT_FALSE(ChildHasEnded());
    CloseChildPipes();
}

// Every command is told the extensions, whatever the terminal itself inherited.
TEST_F(PosixChild, CommandsSeeTheFeatureList)
{
    for (const char* inherited : {"", "old names"}) {
        setenv("QUORVANE_FEATURES", inherited, 1);
        EXPECT_EQ(RunLine("printf '%s|' \"$QUORVANE_FEATURES\"; env | grep -c '^QUORVANE_FEATURES='").out,
                  "sync input|1\n");
    }
    unsetenv("QUORVANE_FEATURES");
    EXPECT_EQ(RunLine("echo \"$QUORVANE_FEATURES\"").out, "sync input\n");
}

// A child that never reads: every write returns at once, taking what fits and then nothing.
// One that closed its input: the write fails and the terminal lives on.
TEST_F(PosixChild, WritesToTheChildsInputNeverWait)
{
    ASSERT_EQ(StartChild("sleep 30", "/"), LaunchResult::Started);
    ExpectChildInputFillsWithoutWaiting();
    EndChildTree();
    CloseChildPipes();

    ASSERT_EQ(StartChild("exec 0<&-; echo closed; sleep 30", "/"), LaunchResult::Started);
    std::string out;
    for (int i = 0; i < 2500 && out.empty(); ++i) {
        Drain(ChildStream::Output, out);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(out, "closed\n");
    const uint8_t record[8] = {1, 0, 'A', 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteChildInputNow(record, 8), -1);
    EndChildTree();
    CloseChildPipes();
    EXPECT_EQ(WriteChildInputNow(record, 8), -1) << "no pipe";
}

TEST(PosixFiles, OnlyDirectoriesPassTheDirectoryTest)
{
    EXPECT_EQ(HostPathFlavour(), PathFlavour::Posix);
    EXPECT_TRUE(IsDirectory("/"));
    EXPECT_TRUE(IsDirectory("/bin/"));
    EXPECT_FALSE(IsDirectory("/bin/sh"));
    EXPECT_FALSE(IsDirectory("/dev/null"));
    EXPECT_FALSE(IsDirectory("/no/such/path/qv"));
    EXPECT_FALSE(IsDirectory(""));
}

}  // namespace
