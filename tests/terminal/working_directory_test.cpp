// Paths as lists of components: splitting, joining in both flavours, and the two changes.
#include "console_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Nothing is added to ConsoleWorld. FakeFiles and WorkingDirectory keep their contents from one
// case to the next, so the loops that change them set them again for each case.
class WorkingDirectoryTest : public ConsoleWorld {};

// Only "/" separates, and n slashes give n + 1 pieces: "a//b " yields "a", "" and "b ". Empty text
// is therefore one empty piece, not an empty list.
TEST_F(WorkingDirectoryTest, SplitKeepsEveryPiece)
{
    struct Case {
        const char* text;
        PathPieces pieces;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"a/", {"a", ""}},
        {"/a", {"", "a"}},
        {"/", {"", ""}},
        {"C:/Windows/System32", {"C:", "Windows", "System32"}},
        {"a//b ", {"a", "", "b "}},
        {"back\\slash", {"back\\slash"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitPath(c.text), c.pieces) << c.text;
    }
}

TEST_F(WorkingDirectoryTest, JoinPerFlavour)
{
    struct Case {
        PathPieces components;
        const char* windows;
        const char* posix;
    };
    // A single piece has no separator to show, so two get special text: on Windows {"C:"} reads
    // "C:\", the same as {"C:", ""}, and on Posix {""} reads "/", the same as {"", ""}. "Cx" shows
    // that two characters alone don't make a drive.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {{"C:"}, "C:\\", "C:"},
        {{"Cx"}, "Cx", "Cx"},
        {{"C:", ""}, "C:\\", "C:/"},
        {{"C:", "Windows", "System32"}, "C:\\Windows\\System32", "C:/Windows/System32"},
        {{""}, "", "/"},
        {{"", ""}, "\\", "/"},
        {{"", "home", "user"}, "\\home\\user", "/home/user"},
    };
    for (const Case& c : cases) {
        // JoinPath takes no flavour argument, so the flavour has to be set before each call.
        FakeFiles.flavour = PathFlavour::Windows;
        EXPECT_EQ(JoinPath(c.components), c.windows);
        FakeFiles.flavour = PathFlavour::Posix;
        EXPECT_EQ(JoinPath(c.components), c.posix);
    }
}

// Each case: start directory, pieces, the paths that exist, then the expected outcome.
TEST_F(WorkingDirectoryTest, RelativeChange)
{
    struct Case {
        const char* name;
        PathFlavour flavour;
        const char* start;
        PathPieces pieces;
        std::set<std::string> existing;
        int result;
        const char* directory;  // DirectoryText afterwards
        const char* log;        // the host's standard output
        // Compared in order: one joined path per change, or none when ".." fails first.
        std::vector<std::string> tested;
    };
    // From "C:/w", {"a", ".", "b"} logs two names but tests only the finished path. From "/home",
    // the first ".." leaves one empty piece and the second would leave none, so the result is -1
    // with nothing tested; "/" and "" exist there, so a missing path can't be the cause. "/"
    // counts as two empty pieces, which is why adding "tmp" gives "//tmp".
    const std::vector<Case> cases = {
        {"up to the drive root", PathFlavour::Windows, "C:/Windows", {".."}, {"C:\\"}, 0, "C:\\", "", {"C:\\"}},
        {"up past the top", PathFlavour::Windows, "C:", {".."}, {"C:", ""}, -1, "C:\\", "", {}},
        {"dot skipped, two logged",
         PathFlavour::Windows,
         "C:/w",
         {"a", ".", "b"},
         {"C:\\w\\a\\b"},
         0,
         "C:\\w\\a\\b",
         "dir=a\ndir=b\n",
         {"C:\\w\\a\\b"}},
        {"missing: logged, unchanged",
         PathFlavour::Windows,
         "C:/w",
         {"gone"},
         {},
         -1,
         "C:\\w",
         "dir=gone\n",
         {"C:\\w\\gone"}},
        {"empty piece kept",
         PathFlavour::Windows,
         "C:",
         {"", "Windows"},
         {"C:\\\\Windows"},
         0,
         "C:\\\\Windows",
         "dir=\ndir=Windows\n",
         {"C:\\\\Windows"}},
        {"trailing space kept",
         PathFlavour::Windows,
         "C:",
         {"Windows "},
         {"C:\\Windows "},
         0,
         "C:\\Windows ",
         "dir=Windows \n",
         {"C:\\Windows "}},
        {"posix up to the root", PathFlavour::Posix, "/home", {".."}, {"/"}, 0, "/", "", {"/"}},
        {"posix down from the root", PathFlavour::Posix, "/", {"tmp"}, {"//tmp"}, 0, "//tmp", "dir=tmp\n", {"//tmp"}},
        {"posix past the root", PathFlavour::Posix, "/home", {"..", ".."}, {"/", ""}, -1, "/home", "", {}},
    };
    for (const Case& c : cases) {
        FakeFiles.flavour = c.flavour;
        FakeFiles.existing = c.existing;
        // Cleared before the start directory is set, so the comparison below also requires that
        // setting it tests no path.
        FakeFiles.queries.clear();
        SetWorkingDirectory(c.start);
        CaptureStdout();
        const int result = ChangeDirectory(c.pieces);
        // The capture ends before the other checks, so that their failure messages reach the real
        // output.
        EXPECT_EQ(GetCapturedStdout(), c.log) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(DirectoryText(), c.directory) << c.name;
        EXPECT_EQ(FakeFiles.queries, c.tested) << c.name;
        EXPECT_FALSE(WorkingDirectory.empty()) << c.name;
    }
}

// Unlike the relative change, a replacement logs nothing and keeps ".." as an ordinary piece, yet
// it too tests the joined path once and changes nothing if that is missing.
TEST_F(WorkingDirectoryTest, ReplacementStoresPiecesUnchanged)
{
    struct Case {
        const char* name;
        PathFlavour flavour;
        PathPieces pieces;
        bool exists;
        const char* directory;
        const char* tested;
    };
    const std::vector<Case> cases = {
        {"drive root", PathFlavour::Windows, {"D:", ""}, true, "D:\\", "D:\\"},
        {"dot-dot kept", PathFlavour::Windows, {"C:", "Windows", ".."}, true, "C:\\Windows\\..", "C:\\Windows\\.."},
        {"missing drive", PathFlavour::Windows, {"Q:", ""}, false, "C:\\Windows\\System32", "Q:\\"},
        {"posix root", PathFlavour::Posix, {"", ""}, true, "/", "/"},
        {"posix path", PathFlavour::Posix, {"", "usr", "lib"}, true, "/usr/lib", "/usr/lib"},
    };
    for (const Case& c : cases) {
        FakeFiles.flavour = c.flavour;
        // Earlier cases that succeed leave another directory behind.
        SetWorkingDirectory("C:/Windows/System32");
        const std::string before = DirectoryText();
        FakeFiles.existing = c.exists ? std::set<std::string>{c.tested} : std::set<std::string>{};
        FakeFiles.queries.clear();
        CaptureStdout();
        const int result = ReplaceDirectory(c.pieces);
        EXPECT_EQ(GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(result, c.exists ? 0 : -1) << c.name;
        EXPECT_EQ(FakeFiles.queries, std::vector<std::string>{c.tested}) << c.name;
        if (c.exists) {
            // Pieces are compared because text can't tell {"D:", ""} from {"D:"}: both read "D:\".
            EXPECT_EQ(WorkingDirectory, c.pieces) << c.name;
        } else {
            EXPECT_EQ(DirectoryText(), before) << c.name;
        }
    }
}
