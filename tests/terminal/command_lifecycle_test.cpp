// One command's life against a scripted child: launch, pump, handshake, end, interrupt.
#include "console_fixture.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The folder in the prompt is also the one a launch is expected to receive.
const std::string kPrompt = "C:\\Windows\\System32>";

// The console after the prompt and the echo of the submitted line.
std::string AfterEcho(const std::string& line)
{
    // Gives only what came after the submitted line, so a test can compare the output exactly. A
    // wrong prompt or echo fails here and the test goes on.
    const std::string all = ConsoleContents();
    const std::string echo = kPrompt + line + "\n";
    EXPECT_EQ(all.substr(0, echo.size()), echo);
    // The minimum keeps substr from throwing when the console holds less than the echo.
    return std::string(all.substr(std::min(echo.size(), all.size())));
}

// The line is submitted, and the child launched, before any frame runs. Chunks scripted afterwards
// for frame 0 are still in time for the first RunFrame, but a launch result has to be set before
// this call.
void StartAt(const std::string& line)
{
    AppendPrompt();
    TypeLine(line);
}

// Frames count from 0 after the launch, so RunFrames(4) covers frames 0 to 3 and something
// scripted for frame 4 needs one more.
void RunFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        RunFrame();
    }
}

// Built from numbers so that zero bytes stay in the text; a string literal passed as a C string
// would end at the first one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values) {
        text += char(v);
    }
    return text;
}

}  // namespace

class CommandLifecycle : public ConsoleWorld {};

TEST_F(CommandLifecycle, TextChildOutputThenExitThenPrompt)
{
    StartAt("dir");
    ScriptChunk(0, ChildStream::Output, "one\r\n");
    ScriptChunk(2, ChildStream::Output, "two\r\n");
    // Frames 0 to 3 run below with the command still alive; the single RunFrame after them is
    // frame 4, where the exit is seen.
    FakeChild.exitFrame = 4;
    EXPECT_EQ(FakeHost.debugTexts, std::vector<std::string>{"???"});
    EXPECT_EQ(FakeChild.launches.at(0).directory, "C:\\Windows\\System32");
    RunFrames(4);
    EXPECT_TRUE(CommandRunning);
    EXPECT_EQ(AfterEcho("dir"), "one\r\ntwo\r\n");
    CaptureStdout();
    RunFrame();
    // The end of a command also writes one newline to the terminal's own standard output, apart
    // from the one in the console.
    EXPECT_EQ(GetCapturedStdout(), "\n");
    // The child's \r\n pairs are kept as they came. The added newline and the prompt belong to the
    // ending.
    EXPECT_EQ(AfterEcho("dir"), "one\r\ntwo\r\n\n" + kPrompt);
    EXPECT_FALSE(CommandRunning);
    EXPECT_FALSE(PromptDue);
    // Closed exactly once: ending the command must not close the pipes a second time.
    EXPECT_EQ(FakeChild.pipeCloses, 1);
    EXPECT_FALSE(FakeChild.pipesOpen);
}

// Output still in the pipes when the end is seen stands before the prompt, also what arrives
// between the frame's pump and FinishCommand.
TEST_F(CommandLifecycle, OutputLeftAtExitStandsBeforeThePrompt)
{
    StartAt("x");
    ScriptChunk(3, ChildStream::Error, "err\n");
    ScriptChunk(3, ChildStream::Output, "out\n");
    // The exit falls in the same frame as both chunks, so the output must be drained before the
    // prompt is written.
    FakeChild.exitFrame = 3;
    RunFrames(4);
    EXPECT_EQ(AfterEcho("x"), "err\nout\n\n" + kPrompt);

    ResetConsoleWorld();
    StartAt("y");
    // From here the steps of a frame are called by hand, so that text can arrive after the pump in
    // UpdateFrame. FinishCommand itself must then read the pipes once more before it prints the
    // prompt.
    RunFrame();
    PollChildExit();
    UpdateFrame();
    ScriptChunk(0, ChildStream::Output, "late");
    // No exit is scripted in this half, so the flag that marks the command as ended is set
    // directly.
    PromptDue = true;
    FinishCommand();
    EXPECT_EQ(AfterEcho("y"), "late\n" + kPrompt);
}

TEST_F(CommandLifecycle, StandardErrorComesFirstWithinAFrame)
{
    StartAt("both");
    ScriptChunk(1, ChildStream::Output, "O1 ");
    ScriptChunk(1, ChildStream::Error, "E1 ");
    ScriptChunk(1, ChildStream::Output, "O2 ");
    ScriptChunk(2, ChildStream::Output, "O3 ");
    ScriptChunk(2, ChildStream::Error, "E2 ");
    RunFrames(3);
    // In frame 1 the error text overtakes O1, though it was scripted after it, while O1 and O2
    // keep their order. Frames stay in sequence: E2 does not move ahead of frame 1's output.
    EXPECT_EQ(AfterEcho("both"), "E1 O1 O2 E2 O3 ");
}

// The hello byte counts only as the first byte of the first standard output chunk.
TEST_F(CommandLifecycle, HandshakeOnlyOnTheFirstByteOfTheFirstChunk)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;  // one per frame
        bool graphics;
    };
    // In the second case the later hello bytes belong to the command stream and must not bring a
    // second reply. In the last two the first byte is text, which settles the mode for good.
    const std::vector<Case> cases = {
        {"hello first", {Bytes({OP_HELLO, OP_CLEAR})}, true},
        {"hello alone, then more hellos", {Bytes({OP_HELLO}), Bytes({OP_HELLO}), Bytes({OP_HELLO, OP_CLEAR})}, true},
        {"text first, hello in the next chunk", {"A", Bytes({OP_HELLO})}, false},
        {"hello second in the chunk", {Bytes({'A', OP_HELLO})}, false},
    };
    for (const Case& c : cases) {
        ResetConsoleWorld();
        StartAt("client");
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            ScriptChunk(uint32_t(i), ChildStream::Output, c.chunks[i]);
        }
        // Arrives one frame after the last output chunk, when the mode is already decided; the
        // extra frame in RunFrames is for this.
        ScriptChunk(uint32_t(c.chunks.size()), ChildStream::Error, "stderr text\n");
        RunFrames(int(c.chunks.size()) + 1);
        EXPECT_EQ(GraphicsMode, c.graphics) << c.name;
        // Cleared by the first output chunk in either case, whether it began with a hello or not.
        EXPECT_FALSE(FirstChunkPending) << c.name;
        if (c.graphics) {
            // 0x0A0D1A0102030405 little-endian, written once.
            EXPECT_EQ(FakeChild.input, Bytes({0x05, 0x04, 0x03, 0x02, 0x01, 0x1A, 0x0D, 0x0A})) << c.name;
            EXPECT_EQ(FakeChild.inputWrites, 1) << c.name;
            EXPECT_EQ(FakeHost.debugTexts, (std::vector<std::string>{"???", "ENV"})) << c.name;
            // Standard error is collected in the console while the child draws.
            EXPECT_EQ(AfterEcho("client"), "stderr text\n") << c.name;
        } else {
            EXPECT_EQ(FakeChild.input, "") << c.name;
            EXPECT_EQ(FakeHost.debugTexts, std::vector<std::string>{"???"}) << c.name;
            // In a text program the hello byte is ordinary output and lands in the console with
            // the rest.
            EXPECT_NE(AfterEcho("client").find(Bytes({OP_HELLO})), std::string::npos) << c.name;
        }
    }
}

TEST_F(CommandLifecycle, AChildThatNeverWritesLeavesTheHandshakePending)
{
    StartAt("quiet");
    // Standard error does not count as the first chunk: only standard output can settle whether
    // the child draws.
    ScriptChunk(0, ChildStream::Error, "only errors\n");
    RunFrames(3);
    EXPECT_TRUE(FirstChunkPending);
    EXPECT_FALSE(GraphicsMode);
}

TEST_F(CommandLifecycle, GraphicsProgramEndResetsEverything)
{
    StartAt("draw");
    // A whole OP_MOVE, then half of a second one that never completes.
    ScriptChunk(0, ChildStream::Output, Bytes({OP_HELLO, OP_MOVE, 5, 0, 6, 0, OP_MOVE, 1}));
    ScriptChunk(1, ChildStream::Error, "warning\n");
    // Frames 0 and 1 run first, leaving time to change the drawing state by hand before the child
    // ends in frame 2.
    FakeChild.exitFrame = 2;
    RunFrames(2);
    ASSERT_TRUE(GraphicsMode);
    // The second move has two of its five bytes, so it waits in the buffer. If it survived the
    // end, it would swallow the first bytes of the next program's stream.
    EXPECT_GT(PendingCommandBytes(), 0u);
    // Scale, colour and a stored bitmap are given values that differ from a fresh start, so the
    // checks after the end show a real reset.
    Graphics.displayScale = 3;
    Graphics.drawColor = 0xFF00FF00;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    StoreBitmap(7, 1, 1, pixel);
    CaptureStdout();
    RunFrame();
    EXPECT_EQ(GetCapturedStdout(), "\n");
    EXPECT_FALSE(GraphicsMode);
    EXPECT_FALSE(CommandRunning);
    EXPECT_FALSE(PromptDue);
    EXPECT_EQ(PendingCommandBytes(), 0u);
    EXPECT_EQ(Graphics.displayScale, 1u);
    EXPECT_EQ(Graphics.drawColor, 0xFFFFFFFFu);
    EXPECT_EQ(FindBitmap(7), nullptr);
    EXPECT_EQ(AfterEcho("draw"), "warning\n\n" + kPrompt);
    // The next frame paints the console again over whatever was drawn.
    uint32_t& corner = Frame.pixels[size_t(Frame.width) * size_t(Frame.height) - 1];
    // A value the console does not paint, at the last pixel, so the next check passes only if the
    // repaint reaches the bottom right corner.
    corner = 0x12345678;
    RunFrame();
    EXPECT_EQ(corner, 0xFF000000u);
}

TEST_F(CommandLifecycle, FailedLaunchesWriteTheirMessageAndThePromptInTheSameFrame)
{
    struct Case {
        LaunchResult result;
        std::string message;
    };
    const std::string line = "no such thing";
    const std::vector<Case> cases = {
        {LaunchResult::RunFailed, "error: failed to run 'no such thing'\n"},
        {LaunchResult::PipesFailed, "error: failed to create pipes\n"},
    };
    for (const Case& c : cases) {
        ResetConsoleWorld();
        // Must stand between the reset and StartAt, because the launch happens while the line is
        // being submitted.
        FakeChild.launchResult = c.result;
        StartAt(line);
        // A failed launch asks for the prompt at once; there is no child whose exit could do it
        // later.
        EXPECT_TRUE(PromptDue);
        RunFrame();
        EXPECT_EQ(AfterEcho(line), c.message + "\n" + kPrompt);
        EXPECT_FALSE(CommandRunning);
        EXPECT_FALSE(FakeChild.pipesOpen);
        // The debug text seen after a successful launch must not appear when the launch failed.
        EXPECT_EQ(FakeHost.debugTexts, std::vector<std::string>{});
    }
}

TEST_F(CommandLifecycle, ALongLineReachesTheLauncherWhole)
{
    std::string line = "echo ";
    while (line.size() < 600) {
        // Each letter depends on its position, so a lost or shifted piece shows as well as a
        // shortened line.
        line += char('a' + line.size() % 26);
    }
    StartAt(line);
    ASSERT_EQ(FakeChild.launches.size(), 1u);
    EXPECT_EQ(FakeChild.launches[0].line, line);
}

TEST_F(CommandLifecycle, InterruptEndsTheCommandAsIfItHadEnded)
{
    StartAt("sort");
    ScriptChunk(0, ChildStream::Output, Bytes({OP_HELLO}));
    RunFrames(2);
    ASSERT_TRUE(GraphicsMode);
    // Frame 0 has passed, so this text is ready in the pipe but no frame has read it when the
    // interrupt comes.
    ScriptChunk(0, ChildStream::Error, "left in the pipe\n");
    InterruptCommand();
    // The interrupt ends the child's whole process tree and only marks the prompt as due; the next
    // frame drains the pipe and finishes the command.
    EXPECT_EQ(FakeChild.treeEnds, 1);
    EXPECT_TRUE(PromptDue);
    RunFrame();
    EXPECT_EQ(AfterEcho("sort"), "^Cleft in the pipe\n\n" + kPrompt);
    EXPECT_FALSE(CommandRunning);
    EXPECT_FALSE(GraphicsMode);
    EXPECT_EQ(FakeChild.pipeCloses, 1);
    // Keys reach the input line again once the graphics program is gone.
    HandleChar('k');
    EXPECT_EQ(InputLine, "k");
}

TEST_F(CommandLifecycle, InterruptWithoutARunningCommandDoesNothing)
{
    AppendPrompt();
    // At a bare prompt there is nothing to end, so not even the ^C mark is written.
    InterruptCommand();
    EXPECT_EQ(ConsoleContents(), kPrompt);
    // A built-in is already over when a queued Ctrl+C arrives behind its Enter.
    TypeLine("cd");
    InterruptCommand();
    RunFrame();
    EXPECT_EQ(FakeChild.treeEnds, 0);
    EXPECT_EQ(ConsoleContents().find("^C"), std::string::npos);
}

// A child that writes without pause costs each frame at most the budget, and the frame ends.
TEST_F(CommandLifecycle, AFloodIsTakenInBoundedSlices)
{
    StartAt("yes");
    FakeChild.floodOutput = true;
    RunFrame();
    // The flood has no end of its own, so RunFrame returns only because the pump stops at its
    // budget.
    EXPECT_EQ(FakeChild.floodBytesRead, kPumpBudget);
    RunFrame();
    EXPECT_EQ(FakeChild.floodBytesRead, 2 * kPumpBudget);
    // The 4 is the echoed "yes" with its newline; beyond that, each byte read stands in the
    // console and none is dropped.
    EXPECT_EQ(ConsoleContents().size(), kPrompt.size() + 4 + 2 * kPumpBudget);
}

TEST_F(CommandLifecycle, FailingReadsEndThePumpForTheFrame)
{
    StartAt("broken");
    ScriptChunk(0, ChildStream::Output, "never read");
    // A failed read gives up for this frame only. The command stays alive and the chunk stays in
    // the pipe, so it appears once reads work again.
    FakeChild.readsFail = true;
    RunFrames(2);
    EXPECT_EQ(AfterEcho("broken"), "");
    FakeChild.readsFail = false;
    RunFrame();
    EXPECT_EQ(AfterEcho("broken"), "never read");
}
