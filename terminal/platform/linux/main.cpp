// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "backend.h"
#include "frame/frame.h"
#include "process_tree.h"
#include "program_info.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr int kStartupFailure = 255;
constexpr int kDisplayLost = 255;
constexpr const char* kUsage =
    "usage: Terminal [--help | --version]\n"
    "Opens the Quorvane I window: a console with a tiny shell (about, cls, cd; every other line\n"
    "runs through /bin/sh) in which a program that writes the byte 0x01 first draws and plays\n"
    "sound. Needs an X display and a sound output device (SDL_AUDIODRIVER=dummy runs it without\n"
    "sound).\n";

// The directory Terminal was started in; "/" when it cannot be read.
std::string StartDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

// Hang-up, termination and interrupt signals received; the first ends the loop in order.
std::atomic<int> StopSignals{0};

// A second signal means the loop did not get to it: end the commands now and go.
void OnStopSignal(int)
{
    if (StopSignals.fetch_add(1) > 0) {
        EndChildTreeNow();
        _exit(0);
    }
}

// Hang-up, termination and interrupt end the commands, then the terminal; a signal that was
// ignored when Terminal started (nohup) stays ignored.
void HandleStopSignals()
{
    // SDL would turn SIGINT and SIGTERM into a quit event, but not SIGHUP; ours do all three.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        if (action.sa_handler != SIG_IGN) {
            action.sa_handler = OnStopSignal;
            sigemptyset(&action.sa_mask);
            // Calls the signal interrupts carry on; the poll between frames is never restarted,
            // so the loop sees the flag at once.
            action.sa_flags = SA_RESTART;
            sigaction(signal, &action, nullptr);
        }
    }
}

// Xlib calls this when the display connection is lost and ends the process if it returns.
int OnDisplayLost(Display*)
{
    EndChildren();
    _exit(kDisplayLost);
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswersInfoOption(argc, argv, "Terminal", kUsage)) {
        return 0;
    }
    PrepareChildren();
    HandleStopSignals();
    if (!OpenWindow() || !CreateWindowFramebuffer()) {
        return kStartupFailure;
    }
    if (!OpenAudio()) {
        // Without a word of ours the exit would read as a crash after ALSA's lines.
        std::fprintf(stderr,
                     "Terminal: no sound output device could be opened (%s); "
                     "SDL_AUDIODRIVER=dummy Terminal starts it without sound\n",
                     SDL_GetError());
        return kStartupFailure;
    }
    XSetIOErrorHandler(OnDisplayLost);
    StartTerminal(StartDirectory(), uint32_t(std::time(nullptr)));

    RunFrameLoop([] { return StopSignals != 0; });

    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndChildren();
    CloseWindow();
    SDL_Quit();
    return 0;
}
