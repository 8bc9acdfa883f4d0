// Synchronized frames: commands from a frame's begin wait for its end, then run over as many
// passes as the budget needs while the window keeps the last whole picture. Stray markers do
// nothing, and neither the buffer's bound nor the program's end can leave a frame waiting.
#include <string>

#include "command_stream.h"
#include "console_fixture.h"
#include "graphics_program.h"
#include "frame_pixels.h"
#include "stream_outcome.h"
#include "ticking_clock.h"

namespace {

const Bytes kBegin{OP_FRAME_BEGIN};
const Bytes kEnd{OP_FRAME_END};

Bytes Fill(uint32_t argb)
{
    return Cat({ColorCmd(argb), Cmd(OP_CLEAR)});
}

// At most length bytes of stream from start, as one read of the pump.
void FeedPiece(const Bytes& stream, size_t start, size_t length)
{
    const size_t end = std::min(start + length, stream.size());
    Feed(Bytes(stream.begin() + ptrdiff_t(start), stream.begin() + ptrdiff_t(end)));
}

// Many costly commands: a budgeted frame needs several passes for them.
Bytes BusyFrame()
{
    Bytes frame = kBegin;
    for (uint32_t k = 0; k < 30; ++k) {
        Append(frame, {Fill(0xFF000000u | (k * 0x050301u)), Cmd16(OP_MOVE, int(k), int(2 * k)),
                       ColorCmd(0xFFFFFFFFu - k), Cmd16(OP_RECT, 40, 30)});
    }
    Append(frame, {kEnd});
    return frame;
}

}  // namespace

class SyncFrameStream : public CommandStreamTest {};

// Each step feeds bytes and runs a pass; the pixel then shows what has run.
TEST_F(SyncFrameStream, CommandsAfterABeginWaitForItsEndAndStrayMarkersDoNothing)
{
    struct Step {
        Bytes bytes;
        uint32_t pixel;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    const Case cases[] = {
        {"held until its end", {{Cat({kBegin, Fill(red)}), 0}, {kEnd, red}}},
        {"begin and end in pieces", {{Cat({kBegin, ColorCmd(red)}), 0}, {Cmd(OP_CLEAR), 0}, {kEnd, red}}},
        {"a second begin inside does nothing",
         {{Cat({kBegin, Fill(red), kBegin, Fill(green)}), 0}, {kEnd, green}, {Cat({Fill(blue), kEnd}), blue}}},
        {"an end without a begin does nothing", {{Cat({kEnd, Fill(red)}), red}, {Cat({kEnd, Fill(green)}), green}}},
        {"a frame behind a whole one waits",
         {{Cat({kBegin, Fill(red), kEnd, kBegin, Fill(green)}), red}, {kEnd, green}}},
        // 0x30 and 0x31 inside a colour are operand bytes, no markers.
        {"marker values as operands", {{Cat({Fill(0xFF303130), ColorCmd(0x31313131)}), 0xFF303130}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFresh();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            RunPass(c.steps[i].bytes);
            EXPECT_EQ(PixelAt(1, 1), c.steps[i].pixel) << "step " << i;
        }
        EXPECT_FALSE(CommandsWaiting());
        EXPECT_FALSE(FramePartlyRun());
    }
}

// A frame that fills the buffer to its bound runs as far as it came, with one line to say so;
// nothing is dropped, so the picture and state are those of the same stream under no bound.
TEST_F(SyncFrameStream, AFrameThatReachesTheBoundRunsAsFarAsItCame)
{
    Bytes stream = kBegin;
    for (uint32_t k = 0; k < 40; ++k) {
        Append(stream, {Fill(0xFF000000u + k), Cmd16(OP_MOVE, int(k), 1)});
    }
    Append(stream, {kEnd, Fill(0xFF0000FFu), Cmd16(OP_RECT, 2, 2)});

    testing::internal::CaptureStdout();
    RunPass(stream);
    const StreamOutcome unbounded = ObserveStream();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    for (size_t piece : {stream.size(), size_t(7), size_t(1)}) {
        SCOPED_TRACE(piece);
        StartFresh();
        SetCommandBufferBound(64);
        testing::internal::CaptureStdout();
        for (size_t start = 0; start < stream.size(); start += piece) {
            FeedPiece(stream, start, piece);
            EXPECT_LE(PendingCommandBytes(), 64u);
            // The pump can always go on: there is room, or commands for a pass to run.
            EXPECT_TRUE(CommandIntakeRoom() > 0 || CommandsWaiting());
            InterpretCommands();
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ObserveStream(), unbounded);
        EXPECT_NE(log.find("Synchronized frame reached the command buffer bound"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// A frame larger than the intake's backlog is still read on: it waits for its end, which
// only more reading brings. Also when its bulk is a load staged outside the buffer.
TEST_F(SyncFrameStream, AHeldFrameLargerThanTheBacklogKeepsTheIntakeOpen)
{
    Bytes moves;
    const size_t count = kIntakeBacklog / 5 + 1000;
    for (size_t k = 0; k < count; ++k) {
        Append(moves, {Cmd16(OP_MOVE, 3, int(k % 30000))});
    }
    const uint16_t side = 1100;
    const Bytes load = LoadCmd(side, side, std::vector<uint32_t>(size_t(side) * side, 0xFF123456u));
    ASSERT_GT(load.size(), kIntakeBacklog);
    for (const Bytes* body : {static_cast<const Bytes*>(&moves), &load}) {
        StartFresh();
        Feed(kBegin);
        // In pieces, as the pump reads: a large load is then staged.
        for (size_t start = 0; start < body->size(); start += 65536) {
            FeedPiece(*body, start, 65536);
        }
        EXPECT_FALSE(CommandsWaiting());
        EXPECT_GT(CommandIntakeRoom(), 0u);
        RunPass(Cat({kEnd, Cmd(OP_BLIT)}));
        EXPECT_EQ(PendingCommandBytes(), 0u);
    }
    EXPECT_EQ(PixelAt(0, 0), 0xFF123456u);
}

class SyncFrameLoop : public ConsoleWorld {
protected:
    TickingClockScope clock{kWorkCheckInterval};
};

// The frame arrives a few bytes per frame and then takes several budgeted passes: nothing is
// presented (or drawn) before its end, and the one picture presented is that of one pass.
TEST_F(SyncFrameLoop, AFrameInPiecesIsPresentedOnlyWholeAndAsOnePassDrawsIt)
{
    const Bytes frame = BusyFrame();
    StartGraphicsProgram();
    RunPass(frame);
    const std::vector<uint32_t> onePass = FramePixels();

    ResetConsoleWorld();
    StartGraphicsProgram();
    const std::vector<uint32_t> before = FramePixels();
    const size_t piece = 7;
    uint32_t lastPiece = 0;
    for (size_t start = 0, k = 1; start < frame.size(); start += piece, ++k) {
        const size_t end = std::min(start + piece, frame.size());
        ScriptChunk(FrameCounter + uint32_t(k), ChildStream::Output,
                    std::string(frame.begin() + ptrdiff_t(start), frame.begin() + ptrdiff_t(end)));
        lastPiece = FrameCounter + uint32_t(k);
    }
    TakeFrameChanged();
    std::vector<std::vector<uint32_t>> presented;
    int partlyRun = 0;
    for (int frames = 0; frames < 1000 && (!FakeChild.chunks.empty() || CommandsWaiting()); ++frames) {
        const bool endArrived = FrameCounter >= lastPiece;
        RunFrame();
        if (!endArrived) {
            ASSERT_EQ(FramePixels(), before) << "drawn before the end arrived";
        }
        partlyRun += FramePartlyRun() ? 1 : 0;
        if (TakeFrameChanged()) {
            presented.push_back(FramePixels());
        }
    }
    EXPECT_GT(partlyRun, 0) << "the budget never split the frame";
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_TRUE(presented[0] == onePass);
}

// The program ends with a frame open: what came of it is drawn as for a program without
// frames, and the prompt comes back.
TEST_F(SyncFrameLoop, AFrameOpenWhenTheProgramEndsRunsAsFarAsItCame)
{
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
    StartGraphicsProgram();
    ScriptChunk(0, ChildStream::Output,
                AsString(Cat({kBegin, Fill(green), kEnd, kBegin, ColorCmd(red), Cmd16(OP_RECT, 3, 3)})));
    FakeChild.exitFrame = 1;
    for (int frames = 0; CommandRunning && frames < 100; ++frames) {
        RunFrame();
    }
    EXPECT_FALSE(CommandRunning);
    EXPECT_EQ(PixelAt(1, 1), red);
    EXPECT_EQ(PixelAt(5, 5), green);
    EXPECT_FALSE(FramePartlyRun());
}
