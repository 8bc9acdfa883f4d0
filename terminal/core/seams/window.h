// Seam: what the portable core asks of the window system. Implemented by linux/, win32/,
// and by a headless stand-in for qvrender and the unit tests.
#pragma once
#include <cstdint>

// OP_RESIZE: asks for a client area of width x height. Returns after Frame has been
// re-created at the size the window actually got (which may differ), so later commands of
// the same pass draw into the new framebuffer.
void ResizeWindow(uint16_t width, uint16_t height);

// The 8 bytes of the handshake reply: HWND on Windows, the X11 window id on Linux.
uint64_t WindowHandle();

// A short text for a debugger (OutputDebugStringA); nothing where there is none.
void DebugText(const char* text);
