// The Win32 child seam against real processes: writes to a child's input never wait, a child
// that has ended costs the terminal nothing, and every command sees the feature list.
// Started with a role as its argument, this program is that child.
#include "seams/child.h"
#include "fill_child_input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string SelfPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

std::string Directory()
{
    std::string path = SelfPath();
    return path.substr(0, path.find_last_of("\\/"));
}

// Starts this program as the child in role.
void StartRole(const char* role)
{
    ASSERT_EQ(StartChild("\"" + SelfPath() + "\" " + role, Directory()), LaunchResult::Started);
}

// Standard output of the child until it holds expected or five seconds passed.
std::string OutputUntil(const std::string& expected)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        uint8_t buffer[256];
        if (ChildBytesAvailable(ChildStream::Output) > 0) {
            const int64_t n = ReadChild(ChildStream::Output, buffer, sizeof buffer);
            out.append(reinterpret_cast<char*>(buffer), size_t(n > 0 ? n : 0));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return out;
}

void EndChild()
{
    EndChildTree();
    CloseChildPipes();
}

}  // namespace

TEST(Win32Child, WritesToAChildThatNeverReadsReturnAtOnce)
{
    StartRole("sleep");
    ASSERT_EQ(OutputUntil("ready"), "ready");
    ExpectChildInputFillsWithoutWaiting();
    EndChild();
}

// cmd.exe holds the input pipe as long as it runs, so the pipe breaks when the command ends.
TEST(Win32Child, AfterTheCommandEndedWritesFail)
{
    StartRole("exit");
    ASSERT_EQ(OutputUntil("bye"), "bye");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ChildHasEnded() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const uint8_t record[8] = {1, 0, 'A', 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteChildInputNow(record, 8), -1);
    CloseChildPipes();
    EXPECT_EQ(WriteChildInputNow(record, 8), -1) << "no pipe";
}

TEST(Win32Child, CommandsSeeTheFeatureList)
{
    for (const char* inherited : {"", "old names"}) {
        SetEnvironmentVariableA("QUORVANE_FEATURES", inherited);
        StartRole("features");
        EXPECT_EQ(OutputUntil("]"), "[sync input]");
        EndChild();
    }
}

int main(int argc, char** argv)
{
    const std::string role = argc == 2 ? argv[1] : "";
    if (role == "sleep") {
        std::fputs("ready", stdout);
        std::fflush(stdout);
        Sleep(30000);
        return 0;
    }
    if (role == "exit") {
        std::fputs("bye", stdout);
        return 0;
    }
    if (role == "features") {
        const char* features = std::getenv("QUORVANE_FEATURES");
        std::printf("[%s]", features != nullptr ? features : "(none)");
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
