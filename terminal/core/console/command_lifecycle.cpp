#include "console/command_lifecycle.h"

#include <algorithm>
#include <string_view>

#include "console/console_text.h"
#include "console/working_directory.h"
#include "input/input_events.h"
#include "log/log.h"
#include "seams/child.h"
#include "seams/window.h"
#include "stream/bitmap_store.h"
#include "stream/interpreter.h"
#include "quorvane_protocol.h"

bool CommandRunning = false;
bool PromptDue = false;
bool FirstChunkPending = false;
bool GraphicsMode = false;
uint32_t FrameCounter = 0;
int64_t FrameWorkLeft = kFrameWorkBudget;

namespace {

// The command ended on its own and its last commands are still being interpreted.
bool draining = false;
// Ctrl+C ended the command: its command stream is not interpreted any more.
bool interrupted = false;

// One read never asks for more than this, into buffers allocated once.
constexpr uint32_t kReadSize = 65534;
uint8_t errorBuffer[65536];
uint8_t outputBuffer[65536];

std::string_view AsText(const uint8_t* bytes, size_t count)
{
    return {reinterpret_cast<const char*>(bytes), count};
}

// What the pump may read of stream now, beyond its per-pump budget.
size_t Room(ChildStream stream)
{
    if (stream == ChildStream::Error) {
        return SIZE_MAX;
    }
    // After Ctrl+C what is left of the program's output is dropped unread.
    if (interrupted) {
        return 0;
    }
    return GraphicsMode ? CommandIntakeRoom() : SIZE_MAX;
}

// One chunk of at most kReadSize bytes, charged to budget; 0 when nothing more is taken now.
size_t ReadChunk(ChildStream stream, uint8_t* buffer, size_t& budget)
{
    const size_t room = std::min(budget, Room(stream));
    if (room == 0 || ChildBytesAvailable(stream) <= 0) {
        return 0;
    }
    const uint32_t capacity = uint32_t(std::min<size_t>(kReadSize, room));
    const int64_t count = ReadChild(stream, buffer, capacity);
    if (count <= 0) {
        return 0;
    }
    const size_t taken = std::min<size_t>(size_t(count), capacity);
    budget -= taken;
    return taken;
}

// The hello byte answered: graphics mode on, the window handle once, little-endian.
void StartGraphicsMode()
{
    GraphicsMode = true;
    const uint64_t handle = WindowHandle();
    uint8_t reply[kHandshakeReplyBytes];
    for (int i = 0; i < kHandshakeReplyBytes; ++i) {
        reply[i] = uint8_t(handle >> (8 * i));
    }
    WriteChildInput(reply, kHandshakeReplyBytes);
    DebugText("ENV");
}

void TakeOutputChunk(const uint8_t* bytes, size_t count)
{
    // Only the first byte of the first chunk is examined; a later 1 is ordinary data.
    if (FirstChunkPending) {
        FirstChunkPending = false;
        if (bytes[0] == OP_HELLO) {
            StartGraphicsMode();
        }
    }
    if (GraphicsMode) {
        AppendCommandBytes(bytes, count);
    } else {
        AppendConsole(AsText(bytes, count));
    }
}

void InterpretWithinFrame()
{
    if (GraphicsMode && !interrupted) {
        InterpretCommandsWithin(FrameWorkLeft);
    }
}

// At the end: what the program left is still taken in and, unless Ctrl+C ended it, run within
// the budget. True while a graphics program may have more left.
bool DrainOutput()
{
    const size_t taken = PumpChildOutput();
    // The pipe is dry and the pass has caught up: a frame whose end never came runs now.
    if (taken == 0 && !CommandsWaiting()) {
        EndCommandStream();
    }
    InterpretWithinFrame();
    return GraphicsMode && !interrupted && (taken > 0 || CommandsWaiting());
}

}  // namespace

void LaunchChild(const std::string& line)
{
    draining = false;
    interrupted = false;
    EndInputEvents();
    switch (StartChild(line, DirectoryText())) {
    case LaunchResult::Started: DebugText("???"); break;
    case LaunchResult::PipesFailed:
        AppendConsole("error: failed to create pipes\n");
        PromptDue = true;
        break;
    case LaunchResult::RunFailed:
        AppendConsole("error: failed to run '" + line + "'\n");
        PromptDue = true;
        break;
    }
}

size_t PumpChildOutput()
{
    size_t errorBudget = kPumpBudget;
    for (size_t count; (count = ReadChunk(ChildStream::Error, errorBuffer, errorBudget)) > 0;) {
        AppendConsole(AsText(errorBuffer, count));
    }
    size_t outputBudget = kPumpBudget;
    for (size_t count; (count = ReadChunk(ChildStream::Output, outputBuffer, outputBudget)) > 0;) {
        TakeOutputChunk(outputBuffer, count);
    }
    return 2 * kPumpBudget - errorBudget - outputBudget;
}

bool WantsChildOutput(ChildStream stream)
{
    const bool open = CommandRunning && (!PromptDue || draining) && !interrupted;
    return open && Room(stream) > 0;
}

void PollChildExit()
{
    if (ChildHasEnded()) {
        PromptDue = true;
    }
}

void UpdateFrame()
{
    PumpChildOutput();
    if (GraphicsMode) {
        InterpretWithinFrame();
    } else {
        RenderConsoleIfChanged();
    }
}

void TakeChildOutput()
{
    if (!WantsChildOutput(ChildStream::Error) && !WantsChildOutput(ChildStream::Output)) {
        return;
    }
    PumpChildOutput();
    InterpretWithinFrame();
}

void FinishCommand()
{
    // Output that arrived since this frame's pump still belongs before the prompt.
    draining = DrainOutput();
    if (draining) {
        return;
    }
    interrupted = false;
    EndInputEvents();
    CloseChildPipes();
    AppendConsole("\n");
    AppendPrompt();
    LogBytes("\n", 1);
    PromptDue = false;
    CommandRunning = false;
    GraphicsMode = false;
    ResetGraphicsState();
    ClearBitmapStore();
}

bool DrainingCommand()
{
    return draining;
}

void InterruptCommand()
{
    // Nothing runs, or the command is already over and finishes this frame.
    if (!CommandRunning || (PromptDue && !draining) || interrupted) {
        return;
    }
    AppendConsole("^C");
    EndInputEvents();
    // A drained command's child has ended already.
    if (!draining) {
        EndChildTree();
    }
    draining = false;
    interrupted = true;
    PromptDue = true;
}
