// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "audio/psg.h"
#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "platform/child.h"
#include "linux_host.h"
#include "stream/interpreter.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr Uint32 kFrameSleepMs = 16;
constexpr int kStartupFailure = 255;

bool Running = false;

// Key-downs the editor acts on, and Ctrl+C for the running command.
void HandleKey(const SDL_KeyboardEvent& key)
{
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    if (control && key.keysym.sym == SDLK_c) {
        InterruptCommand();
        return;
    }
    if (CommandRunning) {
        return;
    }
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        HandleKeyDown(KEY_RETURN);
        break;
    case SDLK_UP:
        HandleKeyDown(KEY_UP);
        break;
    case SDLK_DOWN:
        HandleKeyDown(KEY_DOWN);
        break;
    case SDLK_BACKSPACE:
        HandleChar(kBackspaceChar);
        break;
    case SDLK_h:
        if (control) {
            HandleChar(kBackspaceChar);
        }
        break;
    default:
        break;
    }
}

// Typed characters: printable ASCII only; SDL hands over UTF-8, other bytes are dropped.
void HandleText(const char* text)
{
    for (const char* p = text; *p != '\0' && !CommandRunning; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126) {
            HandleChar(c);
        }
    }
}

// Every queued event; a close request ends the loop once this frame is done.
void MessagePass()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (HandleWindowEvent(event)) {
            Running = false;
        } else if (event.type == SDL_KEYDOWN) {
            HandleKey(event.key);
        } else if (event.type == SDL_TEXTINPUT && !CommandRunning) {
            HandleText(event.text.text);
        }
    }
}

// The directory Terminal was started in; "/" when it cannot be read.
std::string StartDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

}  // namespace

int main(int, char**)
{
    AdoptOrphans();
    if (!OpenWindow() || !CreateWindowFramebuffer()) {
        return kStartupFailure;
    }
    if (!OpenAudio()) {
        return kStartupFailure;
    }
    Running = true;
    NoiseSeed.store(uint32_t(std::time(nullptr)), std::memory_order_relaxed);
    ResetGraphicsState();
    SetWorkingDirectory(StartDirectory());
    AppendBanner();
    AppendPrompt();
    std::printf("Quorvane I launched.");

    while (Running) {
        MessagePass();
        PollChildExit();
        UpdateFrame();
        if (PromptDue) {
            FinishCommand();
        }
        PresentFramebuffer();
        SDL_Delay(kFrameSleepMs);
        ++FrameCounter;
    }

    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndAllDescendants();
    CloseChildPipes();
    CloseWindow();
    SDL_Quit();
    return 0;
}
