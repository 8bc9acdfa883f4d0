// The terminal window: its procedure, the DIB-section framebuffer and its presentation, and
// the window seam of the core (resize, handle, debugger text).
#include "win32_host.h"

#include <algorithm>

#include "seams/window.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

TerminalWindow Window{};

void ShowErrorBox(const wchar_t* text)
{
    MessageBoxW(nullptr, text, kErrorCaption, MB_ICONERROR);
}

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

int CreateFramebuffer(HDC dc, int width, int height)
{
    // A minimised window reports 0 x 0: keep the picture for the restore.
    if (width < 1 || height < 1) {
        return 0;
    }
    // The core never draws beyond this side; a larger DIB would only waste memory.
    width = std::min(width, int(kMaxFramebufferSide));
    height = std::min(height, int(kMaxFramebufferSide));
    ReleaseFramebuffer();
    Frame.width = width;
    Frame.height = height;

    HDC memoryDC = CreateCompatibleDC(dc);
    if (memoryDC == nullptr) {
        return -1;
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
        ShowErrorBox(L"Failed to allocate DIB Section framebuffer");
        return -1;
    }
    Window.memoryDC = memoryDC;
    Window.dibSection = section;
    Window.previousBitmap = SelectObject(memoryDC, section);
    Frame.pixels = static_cast<uint32_t*>(bits);
    return 0;
}

void PresentFramebuffer()
{
    PAINTSTRUCT paint;
    BeginPaint(Window.window, &paint);
    const SourceSize source = PresentedSource(Frame, Graphics.displayScale);
    if (Frame.pixels != nullptr && source.width > 0 && source.height > 0) {
        StretchBlt(Window.windowDC, 0, 0, Window.clientWidth, Window.clientHeight,
                   Window.memoryDC, 0, 0, source.width, source.height, SRCCOPY);
    }
    EndPaint(Window.window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Window.clientWidth = LOWORD(lParam);
        Window.clientHeight = HIWORD(lParam);
        // A failure leaves Frame without pixels; the next size notification tries again.
        CreateFramebuffer(Window.windowDC, Window.clientWidth, Window.clientHeight);
        return 0;
    case WM_PAINT:
        PresentFramebuffer();
        return 0;
    case WM_CLOSE:
        // The loop ends after the current frame; the window stays until tear-down.
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        // Never erased: the framebuffer covers the whole client area, so no flicker.
        return 1;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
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
