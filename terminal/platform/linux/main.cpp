// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "console/line_editor.h"
#include "frame/frame.h"
#include "linux_host.h"
#include "program_info.h"
#include "seams/child.h"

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

bool Running = false;

// SDL's key-downs as the Windows key codes and control characters the core takes.
void HandleKey(const SDL_KeyboardEvent& key)
{
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        PressKey(KEY_RETURN);
        break;
    case SDLK_UP:
        PressKey(KEY_UP);
        break;
    case SDLK_DOWN:
        PressKey(KEY_DOWN);
        break;
    case SDLK_BACKSPACE:
        TypeChar(kBackspaceChar);
        break;
    case SDLK_h:
        if (control) {
            TypeChar(kBackspaceChar);
        }
        break;
    case SDLK_c:
        if (control) {
            TypeChar(kInterruptChar);
        }
        break;
    default:
        break;
    }
}

// Typed characters: printable ASCII only; SDL hands over UTF-8, other bytes are dropped.
void HandleText(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126) {
            TypeChar(c);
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
        } else if (event.type == SDL_TEXTINPUT) {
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

int main(int argc, char** argv)
{
    if (AnswersInfoOption(argc, argv, "Terminal", kUsage)) {
        return 0;
    }
    AdoptOrphans();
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
    Running = true;
    StartTerminal(StartDirectory(), uint32_t(std::time(nullptr)));

    while (Running) {
        MessagePass();
        RunFrame();
        PresentFramebuffer();
        SDL_Delay(kFrameSleepMs);
    }

    CloseAudio();
    // Whatever the last command left running ends with the terminal.
    EndAllDescendants();
    CloseChildPipes();
    CloseWindow();
    SDL_Quit();
    return 0;
}
