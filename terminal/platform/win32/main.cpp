// Terminal.exe: start-up in its fixed order, the frame loop, tear-down.
#include "win32_host.h"

#include <mmsystem.h>

#include <cstdio>
#include <ctime>

#include "audio/psg.h"
#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "raster/framebuffer.h"
#include "stream/interpreter.h"

namespace {

constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 400;
constexpr DWORD kFrameSleepMs = 16;
constexpr const wchar_t* kClassName = L"Term WindowClass";
constexpr const wchar_t* kWindowTitle = L"Quorvane I - Terminal Environment v1.0";
// Ctrl+C as a character message.
constexpr WPARAM kInterruptChar = 3;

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

// The editor sees keys only between commands; during one, only Ctrl+C means something.
void FeedInput(const MSG& message)
{
    if (!CommandRunning) {
        if (message.message == WM_KEYDOWN) {
            HandleKeyDown(uint32_t(message.wParam));
        } else if (message.message == WM_CHAR) {
            HandleChar(uint32_t(message.wParam));
        }
    } else if (message.message == WM_CHAR && message.wParam == kInterruptChar) {
        InterruptCommand();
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

void RunFrame()
{
    MessagePass();
    PollChildExit();
    UpdateFrame();
    if (PromptDue) {
        FinishCommand();
    }
    InvalidateRect(Window.window, nullptr, FALSE);
    UpdateWindow(Window.window);
    Sleep(kFrameSleepMs);
    ++FrameCounter;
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

int main()
{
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
    // No device, no terminal: ends without a message, the window left to the process exit.
    if (OpenAudio() < 0) {
        return -1;
    }
    Running = true;
    // Seeded before the reset makes the pitch non-zero, so the mixer never reads it earlier.
    NoiseSeed.store(uint32_t(_time64(nullptr)), std::memory_order_relaxed);
    ResetGraphicsState();
    SetWorkingDirectory("C:/Windows/System32");
    AppendBanner();
    AppendPrompt();
    timeBeginPeriod(1);
    printf("Quorvane I launched.");

    while (Running) {
        RunFrame();
    }
    TearDown();
    return 0;
}
