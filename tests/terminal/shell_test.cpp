// The built-ins about, cls and cd as a user meets them, and every other line handed to the launcher.
#include <cstring>

#include "console_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Submits the line on an empty console, runs the frame it finishes in, and returns what the
// console gained after the echo.
std::string RunLine(const std::string& line)
{
    // Emptying the console first makes the echo of the line its very first text, which the check
    // below relies on.
    ClearConsole();
    SubmitText(line);
    RunFrame();
    const std::string all = ConsoleContents();
    EXPECT_EQ(all.substr(0, line.size() + 1), line + "\n");
    // The echo check does not stop the test, and substr throws when its start lies past the end.
    // The min turns a console that is too short into an empty result instead.
    return std::string(all.substr(std::min(line.size() + 1, all.size())));
}

const char* const kMissing = "The system cannot find the path specified.\n";

}  // namespace

class Shell : public ConsoleWorld {};

TEST_F(Shell, AboutIgnoresItsArgumentAndNamesTheTarget)
{
    // The leading spaces and the word after about must make no difference, and nothing may reach
    // the launcher under either flavour.
    for (PathFlavour flavour : {PathFlavour::Windows, PathFlavour::Posix}) {
        ResetConsoleWorld(flavour);
        const std::string shown = RunLine("  about me");
        EXPECT_TRUE(FakeChild.launches.empty());
        const std::string target = flavour == PathFlavour::Windows ? "Windows" : "Linux";
        const std::string expectedStart =
            "Quorvane Terminal Environment\n"
            "  Version  : 1.0 [" +
            target +
            " AMD64-bit]\n"
            "  Protocol : Quorvane I\n"
            "  Display  : 32-bit ARGB Dynamic Framebuffer\n"
            "  Audio    : 8-bit Unsigned (u8) / 4 PSG Channels\n";
        ASSERT_EQ(shown.substr(0, expectedStart.size()), expectedStart);
        std::vector<std::string> lines;
        // Only text closed by a line end becomes an entry, so the prompt after the last one is
        // left out: "a\n\nb>" would give "a" and "".
        for (size_t at = 0, nl; (nl = shown.find('\n', at)) != std::string::npos; at = nl + 1) {
            lines.push_back(shown.substr(at, nl - at));
        }
        // Ten lines, the empty line FinishCommand makes, then the prompt without a line end.
        ASSERT_EQ(lines.size(), 11u) << shown;
        // Line 6: two spaces, a label in nine characters, ": ", a value.
        EXPECT_EQ(lines[5].substr(0, 2), "  ");
        EXPECT_NE(lines[5][2], ' ');
        EXPECT_EQ(lines[5].substr(11, 2), ": ");
        EXPECT_GT(lines[5].size(), 13u);
        EXPECT_EQ(lines[6], "  Features : sync input (QUORVANE_FEATURES)");
        EXPECT_EQ(lines[7].substr(0, 13), "  Build    : ");
        EXPECT_EQ(lines[8], "Any executable or batch file can be executed.");
        EXPECT_EQ(lines[9], "ConPTY/ncurses applications are not supported.");
        EXPECT_EQ(lines[10], "");
        EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), DirectoryText() + ">");
    }
}

TEST_F(Shell, BuildDateHasTheMonthDayYearTimeForm)
{
    const std::string shown = RunLine("about");
    const size_t at = shown.find("  Build    : ");
    ASSERT_NE(at, std::string::npos);
    // The label is 13 characters long, so the stamp runs from at + 13 up to the line end.
    const std::string stamp = shown.substr(at + 13, shown.find('\n', at) - at - 13);
    ASSERT_EQ(stamp.size(), 20u) << stamp;  // 'Sep  2 2026 04:21:23'
    EXPECT_NE(std::strstr("JanFebMarAprMayJunJulAugSepOctNovDec", stamp.substr(0, 3).c_str()), nullptr);
    EXPECT_EQ(stamp[3], ' ');
    // A day below 10 is padded with a space, as in 'Sep  2', so this column holds a space or a
    // digit.
    EXPECT_TRUE(stamp[4] == ' ' || isdigit(uint8_t(stamp[4])));
    // Gathers the separators into one string: spaces at 6 and 11 around the year, colons at 14 and
    // 17 inside the time.
    EXPECT_EQ(stamp.substr(6, 1) + stamp.substr(11, 1) + stamp.substr(14, 1) + stamp.substr(17, 1), "  ::");
}

TEST_F(Shell, ClsLeavesAnEmptyLineAndThePrompt)
{
    // RunLine cannot serve here: it expects the echo of the line to remain, and cls removes that
    // along with the older text.
    AppendConsole("old text\n");
    TypeLine("cls now");
    RunFrame();
    EXPECT_EQ(ConsoleContents(), "\nC:\\Windows\\System32>");
    EXPECT_TRUE(FakeChild.launches.empty());
}

TEST_F(Shell, LinesThatAreNotBuiltInsAreLaunchedAsTyped)
{
    // Names of built-ins are case-sensitive and must end at a space or at the end of the line, so
    // a tab after cd or a longer word such as clsx goes to the launcher. Empty and blank lines go
    // there too, and leading spaces are passed on unchanged.
    for (const char* line : {"CLS", "About", "CD ..", "", "   ", "cd\t..", "clsx", " dir /w"}) {
        ResetConsoleWorld();
        SubmitText(line);
        // No frame is run in between, so the launch has to happen during the submission itself.
        // Stopping here on failure protects the access to launches[0].
        ASSERT_EQ(FakeChild.launches.size(), 1u) << "'" << line << "'";
        EXPECT_EQ(FakeChild.launches[0].line, line);
        EXPECT_EQ(FakeChild.launches[0].directory, "C:\\Windows\\System32");
        EXPECT_FALSE(PromptDue) << line;
        EXPECT_EQ(DirectoryText(), "C:\\Windows\\System32") << line;
    }
}

// Each case: the line, what exists, then the console's gain and the directory afterwards.
TEST_F(Shell, ChangeDirectoryCommand)
{
    struct Case {
        const char* name;
        PathFlavour flavour;
        const char* line;
        // Paths the fake file system knows, compared as exact text, so an entry also pins down how
        // the argument was joined to the current directory.
        std::set<std::string> existing;
        std::string shown;      // what the console gains after the echo, prompt excluded
        const char* directory;  // DirectoryText afterwards
    };
    // Under Windows only a drive letter with a colon makes a path absolute: "x:" becomes "x:\" and
    // "D:/" becomes "D:\", while "C:\Windows\.." stays unresolved. Everything else is appended to
    // the current directory, so "\Windows" ends up behind a doubled backslash. Under Posix a
    // leading slash makes a path absolute, and backslash and colon are ordinary name bytes. A path
    // that does not exist prints kMissing and leaves the directory as it was.
    const std::vector<Case> cases = {
        {"alone prints the directory",
         PathFlavour::Windows,
         "cd",
         {},
         "C:\\Windows\\System32\n\n",
         "C:\\Windows\\System32"},
        {"spaces only", PathFlavour::Windows, "cd    ", {}, "C:\\Windows\\System32\n\n", "C:\\Windows\\System32"},
        {"up", PathFlavour::Windows, "cd ..", {"C:\\Windows"}, "\n", "C:\\Windows"},
        {"leading space before the argument", PathFlavour::Windows, "  cd  \t..", {"C:\\Windows"}, "\n", "C:\\Windows"},
        {"drive with slash", PathFlavour::Windows, "cd D:/", {"D:\\"}, "\n", "D:\\"},
        {"drive with backslash", PathFlavour::Windows, "cd D:\\", {"D:\\"}, "\n", "D:\\"},
        {"drive path kept as typed",
         PathFlavour::Windows,
         "cd C:\\Windows\\..",
         {"C:\\Windows\\.."},
         "\n",
         "C:\\Windows\\.."},
        {"drive letter alone is its root", PathFlavour::Windows, "cd x:", {"x:\\"}, "\n", "x:\\"},
        {"one byte is relative",
         PathFlavour::Windows,
         "cd x",
         {"C:\\Windows\\System32\\x"},
         "\n",
         "C:\\Windows\\System32\\x"},
        {"leading backslash is relative",
         PathFlavour::Windows,
         "cd \\Windows",
         {"C:\\Windows\\System32\\\\Windows"},
         "\n",
         "C:\\Windows\\System32\\\\Windows"},
        {"cd cd is a subdirectory",
         PathFlavour::Windows,
         "cd cd",
         {},
         std::string(kMissing) + "\n",
         "C:\\Windows\\System32"},
        {"trailing space is part of the name",
         PathFlavour::Windows,
         "cd Temp ",
         {"C:\\Windows\\System32\\Temp "},
         "\n",
         "C:\\Windows\\System32\\Temp "},
        {"missing drive", PathFlavour::Windows, "cd Q:\\", {}, std::string(kMissing) + "\n", "C:\\Windows\\System32"},
        {"posix absolute", PathFlavour::Posix, "cd /usr/lib", {"/usr/lib"}, "\n", "/usr/lib"},
        {"posix root", PathFlavour::Posix, "cd /", {"/"}, "\n", "/"},
        {"posix backslash is a name byte", PathFlavour::Posix, "cd a\\b", {"/home/user/a\\b"}, "\n", "/home/user/a\\b"},
        {"posix drive form is relative", PathFlavour::Posix, "cd x:", {"/home/user/x:"}, "\n", "/home/user/x:"},
        {"posix missing", PathFlavour::Posix, "cd /nowhere", {}, std::string(kMissing) + "\n", "/home/user"},
    };
    for (const Case& c : cases) {
        ResetConsoleWorld(c.flavour);
        FakeFiles.existing = c.existing;
        // A relative change writes log lines to standard output. They are captured and dropped
        // here, and each capture must be closed before the next case opens one.
        CaptureStdout();
        const std::string shown = RunLine(c.line);
        GetCapturedStdout();
        EXPECT_TRUE(FakeChild.launches.empty()) << c.name;
        EXPECT_EQ(DirectoryText(), c.directory) << c.name;
        // The prompt is built from the directory expected afterwards, so a failed change must show
        // the old one.
        EXPECT_EQ(shown, c.shown + c.directory + ">") << c.name;
        EXPECT_FALSE(CommandRunning) << c.name;
    }
}

TEST_F(Shell, RelativeChangeLogsEachPieceAndTheCommandEnd)
{
    // The joined path has backslashes for the typed slashes and no trace of the "." piece.
    FakeFiles.existing = {"C:\\Windows\\System32\\a\\b"};
    CaptureStdout();
    RunLine("cd a/./b");
    // One log line for each piece that counts, none for ".", and then the empty line that marks
    // the end of the command.
    EXPECT_EQ(GetCapturedStdout(), "dir=a\ndir=b\n\n");
}
