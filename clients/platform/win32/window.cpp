// Window queries on Win32: the reply is the terminal's HWND.
#include <windows.h>

#include "window.h"

static HWND asWindow(uint64_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

unsigned windowDpi(uint64_t window) { return GetDpiForWindow(asWindow(window)); }

void windowClientRect(uint64_t window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(asWindow(window), &r);
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

// Bit 15 of the result: the key is down right now.
bool windowQKeyDown() { return (GetAsyncKeyState(0x51) & 0x8000) != 0; }
