#include "frame/frame.h"

#include <cstdio>

#include "audio/psg.h"
#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "stream/interpreter.h"

void StartTerminal(const std::string& startDirectory, uint32_t noiseSeed)
{
    // Seeded before the reset makes the pitch non-zero, so the mixer never reads it earlier.
    NoiseSeed.store(noiseSeed, std::memory_order_relaxed);
    ResetGraphicsState();
    SetWorkingDirectory(startDirectory);
    AppendBanner();
    AppendPrompt();
    std::printf("Quorvane I launched.");
}

void RunFrame()
{
    PollChildExit();
    UpdateFrame();
    if (PromptDue) {
        FinishCommand();
    }
    ++FrameCounter;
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
