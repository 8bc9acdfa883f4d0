// Input events for a program that asked for them: the records on its standard input, who gets
// them and when, and a queue that never waits for a program that does not read.
#include <string>
#include <vector>

#include "command_stream.h"
#include "console_fixture.h"
#include "graphics_program.h"
#include "input/event_queue.h"
#include "input/input_events.h"

namespace {

using Record = std::vector<uint8_t>;

Record Rec(uint8_t type, uint8_t modifiers, uint16_t code, int16_t x, int16_t y)
{
    return {type,          modifiers,
            uint8_t(code), uint8_t(code >> 8),
            uint8_t(x),    uint8_t(uint16_t(x) >> 8),
            uint8_t(y),    uint8_t(uint16_t(y) >> 8)};
}

// What reached the program's standard input after the handshake reply, as records.
std::vector<Record> Received()
{
    const std::string& input = FakeChild.input;
    std::vector<Record> records;
    for (size_t at = kHandshakeReplyBytes; at + kInputEventBytes <= input.size(); at += kInputEventBytes) {
        records.emplace_back(input.begin() + ptrdiff_t(at), input.begin() + ptrdiff_t(at + kInputEventBytes));
    }
    return records;
}

size_t ReceivedBytes()
{
    return FakeChild.input.size() - kHandshakeReplyBytes;
}

// The program's command runs in the next frame's pass.
void ProgramSends(const Bytes& bytes)
{
    ScriptChunk(FrameCounter, ChildStream::Output, AsString(bytes));
    RunFrame();
}

}  // namespace

class InputEvents : public ConsoleWorld {
protected:
    void Listen()
    {
        StartGraphicsProgram();
        ProgramSends(Cmd(OP_INPUT_ON));
        ASSERT_TRUE(InputEventsOn());
    }
};

TEST_F(InputEvents, EachCallBecomesItsRecordInDrawingAreaPixels)
{
    struct Case {
        const char* name;
        void (*act)();
        Record record;
    };
    // At display scale 2 in an 800 x 401 framebuffer.
    const Case cases[] = {
        {"key down", [] { KeyDownEvent('A', MODIFIER_SHIFT | MODIFIER_ALT); }, Rec(1, 5, 0x41, 0, 0)},
        {"key up", [] { KeyUpEvent(0x70, MODIFIER_CTRL); }, Rec(2, 2, 0x70, 0, 0)},
        {"text", [] { TextEvent(0x20AC, 0); }, Rec(3, 0, 0x20AC, 0, 0)},
        {"pointer", [] { PointerMovedEvent(301, 21, 5, MODIFIER_SHIFT); }, Rec(4, 1, 5, 150, 10)},
        // Outside the window: -1 stays outside, rounded down.
        {"pointer left and above", [] { PointerMovedEvent(-1, -3, 0, 0); }, Rec(4, 0, 0, -1, -2)},
        {"pointer far away", [] { PointerMovedEvent(200000, -200000, 0, 0); }, Rec(4, 0, 0, 32767, -32768)},
        {"button down", [] { ButtonEvent(true, BUTTON_RIGHT, 10, 11, 0); }, Rec(5, 0, 2, 5, 5)},
        {"button up", [] { ButtonEvent(false, BUTTON_MIDDLE, 0, 1, MODIFIER_CTRL); }, Rec(6, 2, 3, 0, 0)},
        {"wheel towards the user", [] { WheelEvent(-2, 0); }, Rec(7, 0, 0, 0, -2)},
        {"resized", [] { ResizedEvent(); }, Rec(8, 0, 0, 400, 200)},
        {"frame presented",
         [] {
             FrameCounter = 0x12345;
             FramePresented();
         },
         Rec(9, 0, 0x2345, 0, 0)},
        {"focus gained", [] { FocusEvent(true); }, Rec(10, 0, 1, 0, 0)},
        {"focus lost", [] { FocusEvent(false); }, Rec(10, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetConsoleWorld();
        Listen();
        ProgramSends(Cat({Cmd(OP_SCALE, {2}), Cmd16(OP_RESIZE, 800, 401)}));
        c.act();
        EXPECT_EQ(Received(), std::vector<Record>{c.record});
    }
}

// The C of a Ctrl+C stays the terminal's up to its release, even when Ctrl is let go first;
// a later C without Ctrl is the program's again.
TEST_F(InputEvents, TheReleaseOfAnInterruptingCIsNeverSent)
{
    StartGraphicsProgram();
    ProgramSends(Cmd(OP_INPUT_ON));
    KeyDownEvent('C', MODIFIER_CTRL);
    KeyUpEvent(0x11, 0);
    KeyUpEvent('C', 0);
    KeyDownEvent('C', 0);
    KeyUpEvent('C', 0);
    EXPECT_EQ(Received(), (std::vector<Record>{Rec(2, 0, 0x11, 0, 0), Rec(1, 0, 'C', 0, 0), Rec(2, 0, 'C', 0, 0)}));
}

// Only between OP_INPUT_ON and OP_INPUT_OFF of the running command; Ctrl+C and characters
// beyond 0xFFFF never.
TEST_F(InputEvents, OnlyAListeningProgramGetsEventsAndNeverCtrlC)
{
    StartGraphicsProgram();
    KeyDownEvent('A', 0);
    FramePresented();
    EXPECT_EQ(FakeChild.input.size(), size_t(kHandshakeReplyBytes)) << "written before OP_INPUT_ON";

    ProgramSends(Cmd(OP_INPUT_ON));
    KeyDownEvent('C', MODIFIER_CTRL);
    KeyDownEvent('C', MODIFIER_CTRL | MODIFIER_SHIFT);
    TextEvent(3, MODIFIER_CTRL);
    KeyUpEvent('C', MODIFIER_CTRL);
    TextEvent(0x1F600, 0);
    KeyDownEvent('C', MODIFIER_SHIFT);
    EXPECT_EQ(Received(), std::vector<Record>{Rec(1, 1, 'C', 0, 0)});

    ProgramSends(Cmd(OP_INPUT_OFF));
    KeyDownEvent('B', 0);
    EXPECT_EQ(Received().size(), 1u);

    // The next command starts without events, whatever the last one asked for.
    ProgramSends(Cmd(OP_INPUT_ON));
    FakeChild.exitFrame = FrameCounter;
    for (int frames = 0; CommandRunning && frames < 100; ++frames) {
        RunFrame();
    }
    ASSERT_FALSE(CommandRunning);
    FakeChild = FakeChildRecord{};
    StartGraphicsProgram();
    KeyDownEvent('D', 0);
    EXPECT_EQ(FakeChild.input.size(), size_t(kHandshakeReplyBytes));
}

// A program that never reads: nothing waits, the queue stays bounded, moves and frame events
// are merged to their newest before anything else goes, and once it reads, the keys arrive in
// order with the newest move last.
TEST_F(InputEvents, AFullQueueMergesMovesAndFrameEventsBeforeItDropsAnything)
{
    Listen();
    FakeChild.inputRoom = 0;
    const int keys = 4000;
    for (int k = 1; k <= keys; ++k) {
        KeyDownEvent(uint16_t(k), 0);
        PointerMovedEvent(k, 0, 0, 0);
        FramePresented();
        EXPECT_LE(QueuedEventBytes(), kEventQueueBytes);
    }
    FakeChild.inputRoom = UINT32_MAX;
    RunFrame();
    EXPECT_EQ(QueuedEventBytes(), 0u);
    int nextKey = 1, moves = 0, lastMove = 0;
    for (const Record& r : Received()) {
        if (r[0] == EVENT_KEY_DOWN) {
            EXPECT_EQ(r[2] | r[3] << 8, nextKey++);
        } else if (r[0] == EVENT_POINTER_MOVED) {
            ++moves;
            lastMove = int16_t(r[4] | r[5] << 8);
        }
    }
    EXPECT_EQ(nextKey, keys + 1) << "a key was lost while moves could still be merged";
    EXPECT_LT(moves, keys);
    EXPECT_EQ(lastMove, keys);
}

// When merging is not enough the oldest go, never the record already partly written: the
// program stays in step.
TEST_F(InputEvents, WhenMergingIsNotEnoughTheOldestGoButAPartlyWrittenRecordStays)
{
    Listen();
    FakeChild.inputRoom = 3;
    const int keys = int(kEventQueueBytes / kInputEventBytes) + 500;
    for (int k = 1; k <= keys; ++k) {
        KeyDownEvent(uint16_t(k), 0);
    }
    EXPECT_EQ(ReceivedBytes(), 3u);
    FakeChild.inputRoom = UINT32_MAX;
    RunFrame();
    ASSERT_EQ(ReceivedBytes() % kInputEventBytes, 0u);
    const std::vector<Record> got = Received();
    ASSERT_EQ(got.size(), kEventQueueBytes / kInputEventBytes);
    EXPECT_EQ(got[0], Rec(1, 0, 1, 0, 0));
    // The oldest whole records behind it were dropped; the newest are all there, in order.
    const int firstKept = keys - int(got.size()) + 2;
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i], Rec(1, 0, uint16_t(firstKept + int(i) - 1), 0, 0)) << i;
    }
}

// A pipe that takes a few bytes at a time: every byte arrives once, in order, over the frames.
TEST_F(InputEvents, WhatThePipeDoesNotTakeGoesInLaterFramesInOrder)
{
    Listen();
    std::vector<Record> sent;
    for (int frame = 0; frame < 40; ++frame) {
        FakeChild.inputRoom = uint32_t(frame % 5 == 0 ? 0 : 5);
        KeyDownEvent(uint16_t(frame), MODIFIER_SHIFT);
        sent.push_back(Rec(1, 1, uint16_t(frame), 0, 0));
        RunFrame();
    }
    FakeChild.inputRoom = UINT32_MAX;
    RunFrame();
    EXPECT_EQ(Received(), sent);
}

// OP_INPUT_OFF drops what is queued at once, except the rest of a record begun; a program
// that closed its input just loses its events; the command goes on either way.
TEST_F(InputEvents, OffAndAClosedInputStopEventsWithoutHarm)
{
    Listen();
    FakeChild.inputRoom = 12;
    for (int k = 0; k < 5; ++k) {
        KeyDownEvent('K', 0);
    }
    ProgramSends(Cmd(OP_INPUT_OFF));
    FakeChild.inputRoom = UINT32_MAX;
    RunFrame();
    EXPECT_EQ(ReceivedBytes(), 16u);
    EXPECT_EQ(QueuedEventBytes(), 0u);

    ProgramSends(Cmd(OP_INPUT_ON));
    FakeChild.inputClosed = true;
    for (int k = 0; k < 10000; ++k) {
        PointerMovedEvent(k, k, 0, 0);
        KeyDownEvent('K', 0);
    }
    EXPECT_EQ(QueuedEventBytes(), 0u);
    RunFrame();
    EXPECT_TRUE(CommandRunning);
    EXPECT_EQ(ReceivedBytes(), 16u);
}
