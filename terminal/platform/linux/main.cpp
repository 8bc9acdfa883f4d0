// Terminal on Linux: start-up in its fixed order, the frame loop, tear-down.
#include "console/line_editor.h"
#include "frame/frame.h"
#include "linux_host.h"
#include "seams/child.h"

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

constexpr Uint32 kFrameSleepMs = 16;
constexpr int kStartupFailure = 255;
constexpr int kDisplayLost = 255;

bool Running = false;
// Hang-up, termination and interrupt signals received; the first ends the loop in order.
std::atomic<int> StopSignals{0};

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
            // Calls the signal interrupts carry on; the loop sees the flag within a frame.
            action.sa_flags = SA_RESTART;
            sigaction(signal, &action, nullptr);
        }
    }
}

// Xlib calls this when the display connection is lost and ends the process if it returns.
int OnDisplayLost(Display*)
{
    EndAllDescendants();
    _exit(kDisplayLost);
}

}  // namespace

int main(int, char**)
{
    AdoptOrphans();
    HandleStopSignals();
    if (!OpenWindow() || !CreateWindowFramebuffer()) {
        return kStartupFailure;
    }
    if (!OpenAudio()) {
        return kStartupFailure;
    }
    XSetIOErrorHandler(OnDisplayLost);
    Running = true;
    StartTerminal(StartDirectory(), uint32_t(std::time(nullptr)));

    while (Running && StopSignals == 0) {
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
