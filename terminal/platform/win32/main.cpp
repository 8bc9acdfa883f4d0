// Terminal.exe: start-up in its fixed order, the frame loop, tear-down.
#include "backend.h"
#include "frame/frame.h"
#include "program_info.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kStartupFailure = -1;
constexpr const char* kUsage =
    "usage: Terminal.exe [--help | --version]\n"
    "Opens the Quorvane I window: a console with a tiny shell (about, cls, cd; every other line\n"
    "runs through cmd.exe) in which a program that writes the byte 0x01 first draws and plays\n"
    "sound. Needs a sound output device.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (AnswersInfoOption(argc, argv, "Terminal", kUsage)) {
        return 0;
    }
    PrepareChildren();
    if (!OpenWindow() || !CreateWindowFramebuffer()) {
        return kStartupFailure;
    }
    // No device, no terminal: one line on the console, no box that would wait for a click;
    // the window is left to the process exit.
    if (!OpenAudio()) {
        std::fputs(
            "Terminal: no sound output device could be opened; Terminal needs one "
            "(connect or enable a playback device)\n",
            stderr);
        return kStartupFailure;
    }
    StartTerminal("C:/Windows/System32", uint32_t(_time64(nullptr)));
    // A 1 ms timer, so the wait between frames ends when it asks.
    timeBeginPeriod(1);

    // Only a close request ends it: Windows has no stop signals to watch.
    RunFrameLoop([] { return false; });

    timeEndPeriod(1);
    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndChildren();
    CloseWindow();
    return 0;
}
