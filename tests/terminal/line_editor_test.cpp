// The prompt's editor: the key table, the history walk and the submission of a line.
#include "console_fixture.h"

namespace {

// Lines submitted while no child is wanted: every launch fails at once and the prompt returns.
void SubmitAndFinish(const std::string& line)
{
    // The result must be set before the line is typed, because the Enter inside TypeLine already
    // launches. The frame that follows ends the command; until then the editor drops further keys,
    // so a second line could not be entered.
    FakeChild.launchResult = LaunchResult::RunFailed;
    TypeLine(line);
    RunFrame();
}

}  // namespace

class LineEditor : public ConsoleWorld {};

TEST_F(LineEditor, CharacterTable)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> codes;
        std::string line;
    };
    // The codes sit on both sides of each limit: 32 and 126 are taken, 27 and 127 are not. 0x10041
    // guards against narrowing: cut to 16 bits it would be 0x41, an 'A', and the line would read
    // "kA" instead of "k".
    const std::vector<Case> cases = {
        {"printable range ends", {32, 'a', 126}, " a~"},
        {"backspace deletes the last byte", {'a', 'b', 8}, "a"},
        {"backspace on an empty line", {8, 8, 'x'}, "x"},
        {"tab, return, escape, delete, 127", {'a', 9, 13, 27, 127, 'b'}, "ab"},
        {"Ctrl letters other than H", {1, 3, 'q', 26}, "q"},
        {"above 127: accented and wide", {0xE9, 0x20AC, 0xFFFF, 'k', 0x10041}, "k"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the line and its cursor are reset together; a stale
        // cursor would no longer match the empty line.
        InputLine.clear();
        cursor = 0;
        for (uint32_t code : c.codes) {
            HandleChar(code);
        }
        EXPECT_EQ(InputLine, c.line) << c.name;
        EXPECT_EQ(cursor, c.line.size()) << c.name;
    }
}

TEST_F(LineEditor, KeyDownsOtherThanEnterUpDownChangeNothing)
{
    InputLine = "abc";
    cursor = 3;
    // Left, Right, Home, End, Delete, Backspace and 'A' as key-downs; printable keys act on chars.
    for (uint32_t key : {37u, 39u, 36u, 35u, 46u, 8u, 65u, 0u, 0xFFFFFFFFu}) {
        HandleKeyDown(key);
    }
    EXPECT_EQ(InputLine, "abc");
    EXPECT_EQ(cursor, 3u);
    EXPECT_TRUE(History.entries.empty());
}

TEST_F(LineEditor, SubmitEchoesStoresAndClears)
{
    AppendConsole("C:\\>");
    TypeLine("dir");
    EXPECT_EQ(ConsoleContents(), "C:\\>dir\n");
    ASSERT_EQ(History.entries, std::vector<std::string>{"dir"});
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(History.browseIndex, -1);
    // No frame has run since Enter, so the launched command still counts as running here.
    EXPECT_TRUE(CommandRunning);
    EXPECT_TRUE(FirstChunkPending);
    ASSERT_EQ(FakeChild.launches.size(), 1u);
    EXPECT_EQ(FakeChild.launches[0].line, "dir");
}

TEST_F(LineEditor, EmptyAndRepeatedLinesAreKeptAsSubmitted)
{
    // An empty line is stored and launched like any other, and a repeat is not merged with the
    // entry before it.
    SubmitAndFinish("");
    SubmitAndFinish("same");
    SubmitAndFinish("same");
    EXPECT_EQ(History.entries, (std::vector<std::string>{"", "same", "same"}));
    EXPECT_EQ(FakeChild.launches.size(), 3u);
    EXPECT_EQ(FakeChild.launches[0].line, "");
}

// Each step is a key and the line and browse index it leaves.
TEST_F(LineEditor, HistoryWalk)
{
    SubmitAndFinish("a");
    SubmitAndFinish("b");
    struct Step {
        uint32_t key;
        const char* line;
        int32_t browseIndex;
    };
    // With "a" at 0 and "b" at 1, Up from -1 starts at the newest entry and stops at 0. Down past
    // index 1 gives an empty line and -1, from which the next Up starts at "b" again.
    const std::vector<Step> steps = {
        {KEY_UP, "b", 1},   {KEY_UP, "a", 0},   {KEY_UP, "a", 0}, {KEY_DOWN, "b", 1},
        {KEY_DOWN, "", -1}, {KEY_DOWN, "", -1}, {KEY_UP, "b", 1}, {KEY_DOWN, "", -1},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        HandleKeyDown(steps[i].key);
        EXPECT_EQ(InputLine, steps[i].line) << "step " << i;
        EXPECT_EQ(cursor, InputLine.size()) << "step " << i;
        EXPECT_EQ(History.browseIndex, steps[i].browseIndex) << "step " << i;
    }
}

TEST_F(LineEditor, DownWithoutBrowsingKeepsTheTypedLine)
{
    // The walk above presses Down at -1 only on an empty line, which cannot tell keeping from
    // clearing; a typed "t" can.
    SubmitAndFinish("a");
    HandleChar('t');
    HandleKeyDown(KEY_DOWN);
    EXPECT_EQ(InputLine, "t");
    EXPECT_EQ(cursor, 1u);
}

TEST_F(LineEditor, UpWithAnEmptyHistoryEmptiesTheLine)
{
    // Up discards the typed text even though there is no entry to put in its place.
    HandleChar('q');
    HandleKeyDown(KEY_UP);
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(History.browseIndex, -1);
}

TEST_F(LineEditor, EditingARecalledLineLeavesTheEntry)
{
    SubmitAndFinish("a");
    HandleKeyDown(KEY_UP);
    HandleChar('x');
    // Typing does not end the browsing: the index stays on the recalled entry until the line is
    // submitted.
    EXPECT_EQ(History.browseIndex, 0);
    // Three deletions meet two characters, "ax", so the last one falls on an empty line.
    HandleChar(8);
    HandleChar(8);
    HandleChar(kBackspaceChar);  // Ctrl+H arrives as the same code
    HandleChar('a');
    HandleChar('x');
    EXPECT_EQ(InputLine, "ax");
    HandleKeyDown(KEY_RETURN);
    // The edited line is appended as a new entry, and entry 0 keeps its text.
    EXPECT_EQ(History.entries, (std::vector<std::string>{"a", "ax"}));
    EXPECT_EQ(History.browseIndex, -1);
}

TEST_F(LineEditor, KeysWhileACommandRunsAreDropped)
{
    TypeLine("sort");
    ASSERT_TRUE(CommandRunning);
    HandleChar('z');
    HandleChar(8);
    HandleKeyDown(KEY_UP);
    HandleKeyDown(KEY_RETURN);
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(History.browseIndex, -1);
    // The one launch and the one entry both come from "sort"; the dropped Enter added neither.
    EXPECT_EQ(FakeChild.launches.size(), 1u);
    EXPECT_EQ(History.entries.size(), 1u);
}

// A built-in finishes in its own frame, but keys queued behind its Enter are dropped all the same.
TEST_F(LineEditor, KeysQueuedBehindABuiltInAreDropped)
{
    AppendConsole("C:\\>");
    TypeLine("cls");
    HandleChar('l');
    HandleChar('s');
    HandleKeyDown(KEY_RETURN);
    // The keys above arrive before this frame, while the built-in still blocks input. Had they
    // been taken, "ls" would be a second history entry.
    RunFrame();
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(History.entries, std::vector<std::string>{"cls"});
    EXPECT_EQ(ConsoleContents(), "\nC:\\Windows\\System32>");
    EXPECT_FALSE(CommandRunning);
    HandleChar('d');
    EXPECT_EQ(InputLine, "d");
}

TEST_F(LineEditor, AVeryLongLineIsTakenWhole)
{
    const std::string line(5000, 'v');
    TypeLine(line);
    ASSERT_EQ(History.entries.size(), 1u);
    EXPECT_EQ(History.entries[0], line);
    // History and launch are compared separately, since either could cut the line on its own. at()
    // throws if nothing was launched, where an index would read past the end.
    EXPECT_EQ(FakeChild.launches.at(0).line, line);
}
