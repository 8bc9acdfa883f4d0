// Terminal.exe: start-up in its fixed order, the frame loop, tear-down.
#include "backend.h"
#include "frame/frame.h"

#include <windows.h>
#include <mmsystem.h>

#include <ctime>

namespace {

constexpr DWORD kFrameSleepMs = 16;
constexpr int kStartupFailure = -1;

}  // namespace

int main()
{
    PrepareChildren();
    // No audio device, no terminal: ends without a message, the window left to the process exit.
    if (!OpenWindow() || !CreateWindowFramebuffer() || !OpenAudio()) {
        return kStartupFailure;
    }
    StartTerminal("C:/Windows/System32", uint32_t(_time64(nullptr)));
    // A 1 ms timer, so the frame's sleep lasts what it asks.
    timeBeginPeriod(1);

    // A close request ends the loop once its frame is done.
    bool running = true;
    while (running) {
        running = PassMessages();
        RunFrame();
        PresentFramebuffer();
        Sleep(kFrameSleepMs);
    }

    timeEndPeriod(1);
    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndChildren();
    CloseWindow();
    return 0;
}
