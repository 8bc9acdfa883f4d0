// The terminal's SDL2 window on X11: creation, events and keys, presentation, the window seam.
#include "backend.h"
#include "console/line_editor.h"
#include "frame/frame.h"
#include "input/input_events.h"
#include "input_codes.h"
#include "quorvane_protocol.h"
#include "seams/window.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"
#include "wait_sources.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kWindowTitle = "Quorvane I - Terminal Environment v1.0";
constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 400;

struct WindowRecord {
    SDL_Window* window = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    bool minimised = false;
    bool exposed = false;  // the X server lost the picture; the next frame shows it again
    int connectionFd = -1;
    // As of the last key event. Events are taken in batches, so SDL_GetModState() may
    // already hold a later state than the text or pointer event being handled.
    uint8_t modifiers = 0;
    // The magnified picture in 0xAARRGGBB words, converted to the surface's format after.
    std::vector<uint32_t> scratch;
};

WindowRecord Host;

// The largest client area the desktop can show, like the maximum track size on Win32.
void UsableClientSize(int& width, int& height)
{
    SDL_Rect usable{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(Host.window));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(Host.window, &top, &left, &bottom, &right);
    width = std::min(width, std::max(1, usable.w - left - right));
    height = std::min(height, std::max(1, usable.h - top - bottom));
}

// A new client size: a framebuffer for it (the start-up box when there is no memory for one,
// and no pixels until the next size). When it shrinks, the larger one's memory goes back to
// the system: glibc keeps a freed block resident when it lies amid the heap (blocks under its
// threshold, which grows with each large block freed, come from there), so a window resized
// back and forth kept its largest framebuffers. Only then: giving memory back and faulting it
// in again costs several times what a resize costs otherwise.
void TakeClientSize(int width, int height)
{
    const bool shrinks = int64_t(width) * height < int64_t(Host.clientWidth) * Host.clientHeight;
    Host.clientWidth = width;
    Host.clientHeight = height;
    std::vector<uint32_t>().swap(Host.scratch);
    CreateWindowFramebuffer();
    if (shrinks) {
        malloc_trim(0);
    }
}

// Window events: size, minimise, restore. Returns true for a close request.
bool HandleWindowEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        return true;
    }
    if (event.type != SDL_WINDOWEVENT) {
        return false;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: return true;
    // SDL echoes our own resize as an event; only a size we do not have yet re-creates.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.window.data1 == Host.clientWidth && event.window.data2 == Host.clientHeight) {
            break;
        }
        TakeClientSize(event.window.data1, event.window.data2);
        ResizedEvent();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: FocusEvent(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: FocusEvent(false); break;
    // A minimised window keeps its framebuffer; the restore starts from a blank one.
    case SDL_WINDOWEVENT_MINIMIZED: Host.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
        if (Host.minimised) {
            Host.minimised = false;
            TakeClientSize(Host.clientWidth, Host.clientHeight);
        }
        break;
    // Shown after the frame, not here: a size change in the same pass re-renders first.
    case SDL_WINDOWEVENT_EXPOSED: Host.exposed = true; break;
    default: break;
    }
    return false;
}

// SDL's key-downs as the Windows key codes and control characters the core takes.
void HandleKey(const SDL_KeyboardEvent& key)
{
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: PressKey(KEY_RETURN); break;
    case SDLK_UP: PressKey(KEY_UP); break;
    case SDLK_DOWN: PressKey(KEY_DOWN); break;
    case SDLK_BACKSPACE: TypeChar(kBackspaceChar); break;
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
    default: break;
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

// A key as an event for a program that listens. Ctrl+C is never one: it interrupts.
void ReportKey(const SDL_KeyboardEvent& key)
{
    const uint16_t virtualKey = VirtualKey(key.keysym.sym);
    const uint8_t modifiers = WireModifiers(key.keysym.mod);
    Host.modifiers = modifiers;
    if (virtualKey == 0) {
        return;
    }
    if (key.type == SDL_KEYDOWN) {
        KeyDownEvent(virtualKey, modifiers);
    } else {
        KeyUpEvent(virtualKey, modifiers);
    }
}

void ReportText(const char* text)
{
    for (uint16_t codePoint : TypedCodePoints(text)) {
        TextEvent(codePoint, Host.modifiers);
    }
}

// SDL's button mask (left, middle, right) in the wire's order: left, right, middle.
uint16_t HeldButtons(uint32_t sdlState)
{
    return uint16_t(((sdlState & SDL_BUTTON_LMASK) ? 1 : 0) | ((sdlState & SDL_BUTTON_RMASK) ? 2 : 0) |
                    ((sdlState & SDL_BUTTON_MMASK) ? 4 : 0));
}

// 0 for the extra buttons, which the wire does not name.
uint16_t WireButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return BUTTON_LEFT;
    case SDL_BUTTON_RIGHT: return BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE: return BUTTON_MIDDLE;
    default: return 0;
    }
}

// Pointer, buttons and wheel. SDL captures the pointer while a button is held, so a release
// outside the window still arrives.
void ReportPointer(const SDL_Event& event)
{
    const uint8_t modifiers = Host.modifiers;
    if (event.type == SDL_MOUSEMOTION) {
        PointerMovedEvent(event.motion.x, event.motion.y, HeldButtons(event.motion.state), modifiers);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        const uint16_t button = WireButton(event.button.button);
        if (button != 0) {
            ButtonEvent(event.type == SDL_MOUSEBUTTONDOWN, button, event.button.x, event.button.y, modifiers);
        }
    } else if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) {
        const int32_t steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        WheelEvent(steps, modifiers);
    }
}

// Surfaces whose pixels are 0x??RRGGBB words, like the framebuffer's: no conversion needed.
bool SameLayout(const SDL_Surface* surface)
{
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The X connection's descriptor, which the wait between frames watches for input.
int ConnectionFd()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Host.window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace

// Also on standard error: without a display no box can show.
void ShowStartupError(const char* text)
{
    std::fprintf(stderr, "%s: %s\n", kErrorCaption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kErrorCaption, text, nullptr);
}

bool OpenWindow()
{
    // X11 even on a Wayland desktop (XWayland): the handshake hands out an X window id.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // A software window surface: a renderer could replace the X window under us.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ShowStartupError("Failed to open the display");
        return false;
    }
    Host.window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kInitialWidth,
                                   kInitialHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (Host.window == nullptr) {
        ShowStartupError("Failed to create window");
        return false;
    }
    Host.clientWidth = kInitialWidth;
    Host.clientHeight = kInitialHeight;
    Host.connectionFd = ConnectionFd();
    SDL_ShowWindow(Host.window);
    SDL_StartTextInput();
    return true;
}

bool CreateWindowFramebuffer()
{
    if (CreateHeapFramebuffer(Host.clientWidth, Host.clientHeight) != 0) {
        ShowStartupError("Failed to allocate framebuffer");
        return false;
    }
    return true;
}

bool PassMessages()
{
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (HandleWindowEvent(event)) {
            open = false;
        } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            if (event.type == SDL_KEYDOWN) {
                HandleKey(event.key);
            }
            ReportKey(event.key);
        } else if (event.type == SDL_TEXTINPUT) {
            HandleText(event.text.text);
            ReportText(event.text.text);
        } else {
            ReportPointer(event);
        }
    }
    return open;
}

void PresentFramebuffer()
{
    if (Host.minimised || Frame.pixels == nullptr) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(Host.window);
    if (surface == nullptr) {
        return;
    }
    const SourceSize source = PresentedSource(Frame, Graphics.displayScale);
    if (source.width < 1 || source.height < 1) {
        return;
    }
    const int w = surface->w, h = surface->h;
    auto* rows = static_cast<uint8_t*>(surface->pixels);
    if (SameLayout(surface) && source.width == w && source.height == h) {
        // One to one, the usual case: a row copy, no per-pixel arithmetic.
        for (int y = 0; y < h; ++y) {
            std::memcpy(rows + size_t(y) * size_t(surface->pitch), Frame.pixels + size_t(y) * size_t(Frame.width),
                        size_t(w) * 4);
        }
    } else if (SameLayout(surface) && surface->pitch == w * 4) {
        MagnifyFramebuffer(Frame, Graphics.displayScale, reinterpret_cast<uint32_t*>(rows), w, h);
    } else {
        Host.scratch.resize(size_t(w) * size_t(h));
        MagnifyFramebuffer(Frame, Graphics.displayScale, Host.scratch.data(), w, h);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, Host.scratch.data(), w * 4, surface->format->format,
                          surface->pixels, surface->pitch);
    }
    SDL_UpdateWindowSurface(Host.window);
}

bool TakeRepaintRequest()
{
    const bool exposed = Host.exposed;
    Host.exposed = false;
    return exposed;
}

int WindowConnectionFd()
{
    return Host.connectionFd;
}

void CloseWindow()
{
    ReleaseHeapFramebuffer();
    if (Host.window != nullptr) {
        SDL_DestroyWindow(Host.window);
        Host.window = nullptr;
    }
    std::vector<uint32_t>().swap(Host.scratch);
}

void ResizeWindow(uint16_t width, uint16_t height)
{
    int w = std::max<int>(1, width), h = std::max<int>(1, height);
    UsableClientSize(w, h);
    SDL_SetWindowSize(Host.window, w, h);
    // SDL reports the asked size at once; the X server's answer arrives as a size event.
    SDL_GetWindowSize(Host.window, &w, &h);
    // Like a window system's size notification: only a change re-creates the framebuffer.
    if (w != Host.clientWidth || h != Host.clientHeight) {
        TakeClientSize(w, h);
        ResizedEvent();
    }
}

uint64_t WindowHandle()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Host.window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return uint64_t(info.info.x11.window);
}

void DebugText(const char*) {}
