// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "backend.h"
#include "frame/frame.h"
#include "program_info.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr Uint32 kFrameSleepMs = 16;
constexpr int kStartupFailure = 255;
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
    if (!OpenAudio()) {
        // Without a word of ours the exit would read as a crash after ALSA's lines.
        std::fprintf(stderr,
                     "Terminal: no sound output device could be opened (%s); "
                     "SDL_AUDIODRIVER=dummy Terminal starts it without sound\n",
                     SDL_GetError());
        return kStartupFailure;
    }
    StartTerminal(StartDirectory(), uint32_t(std::time(nullptr)));

    // A close request ends the loop once its frame is done.
    bool running = true;
    while (running) {
        running = PassMessages();
        RunFrame();
        PresentFramebuffer();
        SDL_Delay(kFrameSleepMs);
    }

    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndChildren();
    CloseWindow();
    SDL_Quit();
    return 0;
}
