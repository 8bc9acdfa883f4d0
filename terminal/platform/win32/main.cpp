// Terminal.exe: start-up in its fixed order, the frame loop, tear-down.
#include "win32_host.h"

#include <mmsystem.h>

#include <cstdio>
#include <ctime>

#include "frame/frame.h"
#include "program_info.h"

namespace {

constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 400;
constexpr DWORD kFrameSleepMs = 16;
constexpr const wchar_t* kClassName = L"Term WindowClass";
constexpr const wchar_t* kWindowTitle = L"Quorvane I - Terminal Environment v1.0";
constexpr const char* kUsage =
    "usage: Terminal.exe [--help | --version]\n"
    "Opens the Quorvane I window: a console with a tiny shell (about, cls, cd; every other line\n"
    "runs through cmd.exe) in which a program that writes the byte 0x01 first draws and plays\n"
    "sound. Needs a sound output device.\n";

bool Running = false;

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
    return CreateWindowExW(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                           nullptr, nullptr, instance, nullptr);
}

// Key-downs and characters go to the core, which decides who takes them.
void FeedInput(const MSG& message)
{
    if (message.message == WM_KEYDOWN) {
        PressKey(uint32_t(message.wParam));
    } else if (message.message == WM_CHAR) {
        TypeChar(uint32_t(message.wParam));
    }
}

// Every queued message; WM_QUIT ends the loop after this frame and is not dispatched.
void MessagePass()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            Running = false;
            return;
        }
        FeedInput(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void RunHostFrame()
{
    MessagePass();
    RunFrame();
    InvalidateRect(Window.window, nullptr, FALSE);
    UpdateWindow(Window.window);
    Sleep(kFrameSleepMs);
}

void TearDown()
{
    timeEndPeriod(1);
    CloseAudio();
    ReleaseFramebuffer();
    ReleaseDC(Window.window, Window.windowDC);
    DestroyWindow(Window.window);
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswersInfoOption(argc, argv, "Terminal", kUsage)) {
        return 0;
    }
    SetDpiAwareness();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(instance)) {
        ShowErrorBox(L"Failed to register window class");
        return -1;
    }
    Window.window = CreateTerminalWindow(instance);
    if (Window.window == nullptr) {
        ShowErrorBox(L"Failed to create window");
        return -1;
    }
    Window.clientWidth = kInitialWidth;
    Window.clientHeight = kInitialHeight;
    ShowWindow(Window.window, SW_SHOWNORMAL);
    Window.windowDC = GetDC(Window.window);
    if (CreateFramebuffer(Window.windowDC, kInitialWidth, kInitialHeight) < 0) {
        return -1;
    }
    // No device, no terminal: one line on the console, no box that would wait for a click;
    // the window is left to the process exit.
    if (OpenAudio() < 0) {
        std::fputs("Terminal: no sound output device could be opened; Terminal needs one "
                   "(connect or enable a playback device)\n",
                   stderr);
        return -1;
    }
    Running = true;
    StartTerminal("C:/Windows/System32", uint32_t(_time64(nullptr)));
    timeBeginPeriod(1);

    while (Running) {
        RunHostFrame();
    }
    TearDown();
    return 0;
}
