// The frame loop against a scripted child: Ctrl+C during floods, draining a program's last
// commands after it ended, output taken between frames, and presenting only on change.
#include <functional>

#include "command_stream.h"
#include "console_fixture.h"
#include "graphics_program.h"
#include "frame_pixels.h"
#include "raster/font.h"
#include "raster/raster.h"
#include "stream/graphics_state.h"
#include "stream_bytes.h"
#include "ticking_clock.h"

namespace {

const std::string kPrompt = "C:\\Windows\\System32>";

bool EndsWithPrompt()
{
    const std::string text = ConsoleContents();
    return text.size() >= kPrompt.size() && text.compare(text.size() - kPrompt.size(), kPrompt.size(), kPrompt) == 0;
}

}  // namespace

class FrameLoop : public ConsoleWorld {
protected:
    // Each reading of the work clock is a millisecond: a frame's pass runs only a few of the
    // costly commands, whatever the machine.
    TickingClockScope clock{kWorkCheckInterval};
};

// Each byte repeated is a costly command: a clear, a line to (4112, 4112), an ellipse of radii 4626.
TEST_F(FrameLoop, CtrlCDuringAFloodEndsTheCommandInTheNextFrameWithNothingMoreRun)
{
    for (char flood : {char(OP_CLEAR), char(OP_LINE), char(OP_ELLIPSE)}) {
        SCOPED_TRACE(int(flood));
        ResetConsoleWorld();
        StartGraphicsProgram();
        FakeChild.floodOutput = true;
        FakeChild.floodByte = flood;
        for (int frame = 0; frame < 5; ++frame) {
            RunFrame();
        }
        ASSERT_TRUE(CommandRunning);
        ASSERT_GT(PendingCommandBytes(), 0u);
        const uint64_t read = FakeChild.floodBytesRead;
        TypeChar(kInterruptChar);
        EXPECT_FALSE(WantsChildOutput(ChildStream::Output));
        TakeChildOutput();
        RunFrame();
        EXPECT_FALSE(CommandRunning);
        EXPECT_EQ(FakeChild.floodBytesRead, read);
        EXPECT_EQ(PendingCommandBytes(), 0u);
        EXPECT_NE(ConsoleContents().find("^C\n" + kPrompt), std::string::npos);
    }
}

TEST_F(FrameLoop, AProgramFasterThanTheInterpreterWaitsOnItsPipe)
{
    StartGraphicsProgram();
    FakeChild.floodOutput = true;
    FakeChild.floodByte = char(OP_CLEAR);
    for (int frame = 0; frame < 10; ++frame) {
        RunFrame();
        EXPECT_LE(PendingCommandBytes(), kIntakeBacklog + 65536);
    }
    EXPECT_FALSE(WantsChildOutput(ChildStream::Output));
    EXPECT_TRUE(WantsChildOutput(ChildStream::Error));
    const uint64_t read = FakeChild.floodBytesRead;
    TakeChildOutput();
    EXPECT_EQ(FakeChild.floodBytesRead, read);
}

// A program that drew its last frame and ended still has it drawn: its commands are run over
// as many frames as the budget needs before the prompt comes back. Ctrl+C cuts that short.
TEST_F(FrameLoop, AfterANormalEndTheRestIsDrawnBeforeThePromptUnlessInterrupted)
{
    for (bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt ? "interrupted" : "drained");
        ResetConsoleWorld();
        StartGraphicsProgram();
        Bytes last(200, OP_CLEAR);
        Append(last, {ColorCmd(0xFF0000FF), Cmd16(OP_RECT, 3, 3)});
        ScriptChunk(0, ChildStream::Output, AsString(last));
        FakeChild.exitFrame = 1;
        RunFrame();
        int frames = 1;
        EXPECT_TRUE(DrainingCommand());
        if (interrupt) {
            TypeChar(kInterruptChar);
        }
        for (; CommandRunning && frames < 1000; ++frames) {
            EXPECT_TRUE(DrainingCommand() || interrupt);
            RunFrame();
        }
        EXPECT_FALSE(CommandRunning);
        EXPECT_FALSE(DrainingCommand());
        EXPECT_TRUE(EndsWithPrompt());
        // The picture the program left stands until the next frame paints the console.
        EXPECT_EQ(PixelAt(1, 1) == 0xFF0000FFu, !interrupt);
        EXPECT_EQ(frames > 2, !interrupt);
    }
}

TEST_F(FrameLoop, OutputBetweenFramesIsTakenAndRunWithoutAFrameOrAConsoleRender)
{
    AppendPrompt();
    TypeLine("type");
    RunFrame();
    const uint32_t frames = FrameCounter;
    Frame.pixels[0] = 0x12345678;
    ScriptChunk(0, ChildStream::Output, "text");
    TakeChildOutput();
    EXPECT_NE(ConsoleContents().find("type\ntext"), std::string::npos);
    EXPECT_EQ(Frame.pixels[0], 0x12345678u);
    EXPECT_EQ(FrameCounter, frames);
    RunFrame();
    EXPECT_NE(Frame.pixels[0], 0x12345678u);

    ResetConsoleWorld();
    StartGraphicsProgram();
    ScriptChunk(0, ChildStream::Output, AsString(Cat({ColorCmd(0xFF00FF00), Cmd(OP_CLEAR)})));
    TakeChildOutput();
    EXPECT_EQ(PixelAt(5, 5), 0xFF00FF00u);
    // What the frame's budget no longer covers waits for the next frame.
    FrameWorkLeft = 0;
    ScriptChunk(0, ChildStream::Output, AsString(Cat({ColorCmd(0xFFFF0000), Cmd(OP_CLEAR)})));
    TakeChildOutput();
    EXPECT_EQ(PixelAt(5, 5), 0xFF00FF00u);
    EXPECT_TRUE(CommandsWaiting());
    RunFrame();
    EXPECT_EQ(PixelAt(5, 5), 0xFFFF0000u);
    EXPECT_EQ(FrameCounter, frames + 1);
}

TEST_F(FrameLoop, APresentIsDueOnlyWhenThePictureChanged)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool changed;
    };
    uint32_t other[4] = {};
    const Case cases[] = {
        {"clear", [] { FillFramebuffer(1); }, true},
        {"line inside", [] { DrawLine(1, 1, 9, 4, 1); }, true},
        {"line outside", [] { DrawLine(-9, -1, -1, -30, 1); }, false},
        {"rectangle outside", [] { FillRectangle(900, 5, 4, 4, 1); }, false},
        {"ellipse", [] { FillEllipse(5, 5, 2, 2, 1); }, true},
        {"glyph", [] { DrawGlyph(0, 0, 'A', 1); }, true},
        {"blit",
         [] {
             const uint8_t px[4] = {};
             StoreBitmap(1, 1, 1, px);
             BlitBitmap(1, 0, 0);
         },
         true},
        {"state only",
         [] {
             RunPass(Cat({ColorCmd(5), Cmd16(OP_MOVE, 3, 3)}));
         },
         false},
        {"resize", [] { RunPass(Cmd16(OP_RESIZE, 300, 200)); }, true},
        {"same scale", [] { SetDisplayScale(Graphics.displayScale); }, false},
        {"new scale", [] { SetDisplayScale(3); }, true},
        {"host's own framebuffer",
         [&] {
             Frame = {2, 2, other};
         },
         true},
    };
    for (const Case& c : cases) {
        ResetConsoleWorld();
        TakeFrameChanged();
        EXPECT_FALSE(TakeFrameChanged()) << c.name;
        c.act();
        EXPECT_EQ(TakeFrameChanged(), c.changed) << c.name;
        EXPECT_FALSE(TakeFrameChanged()) << c.name;
    }
}

// An idle console is drawn once; each kind of change draws it again, and only then is a
// present due. A pixel the console never paints shows whether it was drawn.
TEST_F(FrameLoop, TheConsoleIsRedrawnOnlyWhenItsPictureWouldChange)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"typed character", [] { TypeChar('x'); }},
        {"history",
         [] {
             History.entries = {"dir"};
             PressKey(KEY_UP);
         }},
        {"cursor moved back",
         [] {
             TypeChar('x');
             RunFrame();
             TypeChar(kBackspaceChar);
         }},
        {"text appended", [] { AppendConsole("more"); }},
        {"blink phase", [] { FrameCounter = 10; }},
        {"framebuffer re-created", [] { CreateHeapFramebuffer(800, 400); }},
        {"drawn over", [] { FillRectangle(0, 0, 1, 1, 5); }},
    };
    for (const Case& c : cases) {
        ResetConsoleWorld();
        AppendPrompt();
        RunFrame();
        EXPECT_TRUE(TakeFrameChanged()) << c.name;
        uint32_t& spot = Frame.pixels[size_t(Frame.width) * size_t(Frame.height) - 1];
        spot = 0x12345678;
        RunFrame();
        EXPECT_EQ(spot, 0x12345678u) << c.name;
        EXPECT_FALSE(TakeFrameChanged()) << c.name;
        c.act();
        RunFrame();
        EXPECT_EQ(PixelAt(Frame.width - 1, Frame.height - 1), 0xFF000000u) << c.name;
        EXPECT_TRUE(TakeFrameChanged()) << c.name;
    }
}
