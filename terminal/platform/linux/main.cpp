// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "backend.h"
#include "frame/frame.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <string>

namespace {

constexpr Uint32 kFrameSleepMs = 16;
constexpr int kStartupFailure = 255;

// The directory Terminal was started in; "/" when it cannot be read.
std::string StartDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

}  // namespace

int main(int, char**)
{
    PrepareChildren();
    // No audio device, no terminal: ends without a message, the window left to the process exit.
    if (!OpenWindow() || !CreateWindowFramebuffer() || !OpenAudio()) {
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
