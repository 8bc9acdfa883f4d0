// The terminal window: its creation and procedure, keys, the DIB-section framebuffer and its
// presentation, and the window seam of the core (resize, handle, debugger text).
#include "backend.h"
#include "frame/frame.h"
#include "input/input_events.h"
#include "input_codes.h"
#include "quorvane_protocol.h"
#include "seams/window.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>

namespace {

constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 400;
constexpr const wchar_t* kClassName = L"Term WindowClass";
constexpr const wchar_t* kWindowTitle = L"Quorvane I - Terminal Environment v1.0";

// The terminal window and its presentation objects, created at start-up, kept for the run.
struct TerminalWindow {
    HWND window;
    HDC windowDC;     // the class has CS_OWNDC: one device context for the whole life
    int clientWidth;  // as last reported by WM_SIZE
    int clientHeight;
    HDC memoryDC;        // holds dibSection while a framebuffer exists
    HBITMAP dibSection;  // its bits are Frame.pixels
    HGDIOBJ previousBitmap;
    int wheelRemainder;  // wheel delta short of a whole step, kept for the next message
};

TerminalWindow Window{};

// Selects the previous bitmap back, deletes the section and the memory DC; Frame has no pixels.
void ReleaseFramebuffer()
{
    if (Window.memoryDC == nullptr) {
        Frame.pixels = nullptr;
        return;
    }
    SelectObject(Window.memoryDC, Window.previousBitmap);
    DeleteObject(Window.dibSection);
    DeleteDC(Window.memoryDC);
    Window.memoryDC = nullptr;
    Window.dibSection = nullptr;
    Window.previousBitmap = nullptr;
    Frame.pixels = nullptr;
}

// Replaces Frame by a blank DIB section of width x height selected into a new memory DC.
// A side below 1 changes nothing and counts as done. False when the DC or the section cannot be made (the
// section failure also shows a message box); Frame then has no pixels.
bool CreateFramebuffer(HDC dc, int width, int height)
{
    // A minimised window reports 0 x 0: keep the picture for the restore.
    if (width < 1 || height < 1) {
        return true;
    }
    // The core never draws beyond this side; a larger DIB would only waste memory.
    width = std::min(width, int(kMaxFramebufferSide));
    height = std::min(height, int(kMaxFramebufferSide));
    ReleaseFramebuffer();
    Frame.width = width;
    Frame.height = height;

    HDC memoryDC = CreateCompatibleDC(dc);
    if (memoryDC == nullptr) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Negative height: row 0 is the top row, as Frame.pixels expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        if (section != nullptr) {
            DeleteObject(section);
        }
        DeleteDC(memoryDC);
        ShowStartupError("Failed to allocate DIB Section framebuffer");
        return false;
    }
    Window.memoryDC = memoryDC;
    Window.dibSection = section;
    Window.previousBitmap = SelectObject(memoryDC, section);
    Frame.pixels = static_cast<uint32_t*>(bits);
    return true;
}

// WM_PAINT: the top-left width/scale x height/scale of Frame stretched over the client area.
void PaintWindow()
{
    PAINTSTRUCT paint;
    BeginPaint(Window.window, &paint);
    const SourceSize source = PresentedSource(Frame, Graphics.displayScale);
    if (Frame.pixels != nullptr && source.width > 0 && source.height > 0) {
        StretchBlt(Window.windowDC, 0, 0, Window.clientWidth, Window.clientHeight, Window.memoryDC, 0, 0, source.width,
                   source.height, SRCCOPY);
    }
    EndPaint(Window.window, &paint);
}

// A new client size re-creates Frame; a program hears of it only when Frame's size changed
// (not on minimise, which keeps Frame, nor on the restore to the same size).
void ResizeFramebuffer(int width, int height)
{
    Window.clientWidth = width;
    Window.clientHeight = height;
    const int oldWidth = Frame.width, oldHeight = Frame.height;
    // A failure leaves Frame without pixels; the next size notification tries again.
    CreateFramebuffer(Window.windowDC, width, height);
    if (Frame.width != oldWidth || Frame.height != oldHeight) {
        ResizedEvent();
    }
}

// MK_* flags as the wire's held buttons: bit 0 left, bit 1 right, bit 2 middle.
uint16_t HeldButtons(WPARAM keys)
{
    return uint16_t(((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_RBUTTON) ? 2 : 0) | ((keys & MK_MBUTTON) ? 4 : 0));
}

// The window keeps the pointer while any button is held, so a release outside still arrives.
void ReportButton(bool down, uint16_t button, WPARAM keys, LPARAM position)
{
    if (down) {
        SetCapture(Window.window);
    } else if (HeldButtons(keys) == 0) {
        ReleaseCapture();
    }
    ButtonEvent(down, button, GET_X_LPARAM(position), GET_Y_LPARAM(position), WireModifiers());
}

// A wheel reports multiples of WHEEL_DELTA, a smooth one fractions of it: whole steps go out,
// the rest waits for the next turn.
void ReportWheel(WPARAM wParam)
{
    Window.wheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
    const int steps = Window.wheelRemainder / WHEEL_DELTA;
    Window.wheelRemainder -= steps * WHEEL_DELTA;
    if (steps != 0) {
        WheelEvent(steps, WireModifiers());
    }
}

// Pointer messages for a program that listens; false for any other message.
bool ReportPointer(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        PointerMovedEvent(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), HeldButtons(wParam), WireModifiers());
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: ReportButton(message == WM_LBUTTONDOWN, BUTTON_LEFT, wParam, lParam); return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: ReportButton(message == WM_RBUTTONDOWN, BUTTON_RIGHT, wParam, lParam); return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: ReportButton(message == WM_MBUTTONDOWN, BUTTON_MIDDLE, wParam, lParam); return true;
    case WM_MOUSEWHEEL: ReportWheel(wParam); return true;
    default: return false;
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: ResizeFramebuffer(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusEvent(message == WM_SETFOCUS); return 0;
    case WM_PAINT: PaintWindow(); return 0;
    case WM_CLOSE:
        // The loop ends after the current frame; the window stays until tear-down.
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        // Never erased: the framebuffer covers the whole client area, so no flicker.
        return 1;
    default:
        if (ReportPointer(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Per-monitor awareness v2 (-4), so window sizes are physical pixels. Looked up at run time:
// older systems lack the call, and the result is not needed.
void SetDpiAwareness()
{
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set != nullptr) {
        set(reinterpret_cast<HANDLE>(intptr_t(-4)));
    }
}

bool RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
}

HWND CreateTerminalWindow(HINSTANCE instance)
{
    RECT outer{0, 0, kInitialWidth, kInitialHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
}

// A key message as an event for a program that listens (Alt makes it a WM_SYS* one). Ctrl+C
// is never one: it interrupts.
void ReportKey(const MSG& message)
{
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const uint16_t virtualKey = VirtualKey(message.wParam);
    const uint8_t modifiers = WireModifiers();
    if (virtualKey == 0) {
        return;
    }
    if (down) {
        KeyDownEvent(virtualKey, modifiers);
    } else {
        KeyUpEvent(virtualKey, modifiers);
    }
}

// Key-downs and characters go to the core, which decides who takes them.
void FeedInput(const MSG& message)
{
    if (message.message == WM_KEYDOWN) {
        PressKey(uint32_t(message.wParam));
    } else if (message.message == WM_CHAR) {
        TypeChar(uint32_t(message.wParam));
    }
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: ReportKey(message); break;
    case WM_CHAR:
        if (const uint16_t codePoint = TypedCodePoint(message.wParam)) {
            TextEvent(codePoint, WireModifiers());
        }
        break;
    default: break;
    }
}

}  // namespace

void ShowStartupError(const char* text)
{
    MessageBoxA(nullptr, text, kErrorCaption, MB_ICONERROR);
}

bool OpenWindow()
{
    SetDpiAwareness();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(instance)) {
        ShowStartupError("Failed to register window class");
        return false;
    }
    Window.window = CreateTerminalWindow(instance);
    if (Window.window == nullptr) {
        ShowStartupError("Failed to create window");
        return false;
    }
    Window.clientWidth = kInitialWidth;
    Window.clientHeight = kInitialHeight;
    ShowWindow(Window.window, SW_SHOWNORMAL);
    Window.windowDC = GetDC(Window.window);
    return true;
}

bool CreateWindowFramebuffer()
{
    // The first size, whatever WM_SIZE reported while the window was being shown.
    return CreateFramebuffer(Window.windowDC, kInitialWidth, kInitialHeight);
}

// WM_QUIT is not dispatched: it ends the pass and leaves what follows it queued.
bool PassMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            return false;
        }
        FeedInput(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// The paint runs inside UpdateWindow, as WM_PAINT.
void PresentFramebuffer()
{
    InvalidateRect(Window.window, nullptr, FALSE);
    UpdateWindow(Window.window);
}

// WM_PAINT paints in the window procedure, whenever the system asks.
bool TakeRepaintRequest()
{
    return false;
}

void CloseWindow()
{
    ReleaseFramebuffer();
    ReleaseDC(Window.window, Window.windowDC);
    DestroyWindow(Window.window);
}

void ResizeWindow(uint16_t width, uint16_t height)
{
    RECT outer{0, 0, width, height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    // WM_SIZE arrives inside this call when the client size changes and re-creates Frame.
    SetWindowPos(Window.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

uint64_t WindowHandle()
{
    return uint64_t(reinterpret_cast<uintptr_t>(Window.window));
}

void DebugText(const char* text)
{
    OutputDebugStringA(text);
}
