// What the clients ask of the window system, one backend per system in platform/<system>/;
// CMake links exactly one. The window is the opaque 8-byte value the terminal sent in its reply.
#pragma once
#include <cstdint>

// DPI of the window (96 at 100 % scaling; 96 where sizes are already physical pixels).
unsigned windowDpi(uint64_t window);
// Client rectangle of the window; all zero when the query fails.
void windowClientRect(uint64_t window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// Whether the Q key is down at this moment, whatever window has the keyboard focus.
bool windowQKeyDown();
