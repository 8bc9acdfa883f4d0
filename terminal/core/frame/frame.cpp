#include "frame/frame.h"

#include "audio/psg.h"
#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "input/event_queue.h"
#include "log/log.h"
#include "log/log_writer.h"
#include "raster/framebuffer.h"
#include "seams/standard_output.h"
#include "stream/command_buffer.h"
#include "stream/interpreter.h"

namespace {

// What the host presented last.
struct Presented {
    uint64_t version = UINT64_MAX;
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

Presented presented;

}  // namespace

void StartTerminal(const std::string& startDirectory, uint32_t noiseSeed)
{
    // Seeded before the reset makes the pitch non-zero, so the mixer never reads it earlier.
    NoiseSeed.store(noiseSeed, std::memory_order_relaxed);
    // A reader that never reads, or a flood of log lines, must not hold the frames up.
    WriteLogThrough(StartLogWriter(WriteStandardOutput));
    BoundLogPerFrame(kLogEntriesPerFrame);
    ResetGraphicsState();
    SetWorkingDirectory(startDirectory);
    AppendBanner();
    AppendPrompt();
    LogPrint("Quorvane I launched.");
}

void RunFrame()
{
    FrameWorkLeft = kFrameWorkBudget;
    StartLogFrame();
    ReleaseIdleCommandMemory();
    // What a program's full pipe did not take of its events goes as it reads.
    SendQueuedEvents();
    PollChildExit();
    UpdateFrame();
    if (PromptDue) {
        FinishCommand();
    }
    ++FrameCounter;
}

// A host may set Frame up itself (a DIB section): a new array or size counts as a change too.
bool TakeFrameChanged()
{
    // Half a synchronized frame is never shown: the window keeps the last whole picture.
    if (FramePartlyRun()) {
        return false;
    }
    const Presented now{FrameVersion(), Frame.pixels, Frame.width, Frame.height};
    const bool changed = now.version != presented.version || now.pixels != presented.pixels ||
                         now.width != presented.width || now.height != presented.height;
    presented = now;
    return changed;
}

void PressKey(uint32_t virtualKey)
{
    if (!CommandRunning) {
        HandleKeyDown(virtualKey);
    }
}

void TypeChar(uint32_t code)
{
    if (CommandRunning) {
        if (code == kInterruptChar) {
            InterruptCommand();
        }
        return;
    }
    HandleChar(code);
}
