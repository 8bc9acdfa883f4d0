// The window seam answered from FakeWindow.
#include "fake_window.h"

#include "window.h"

// Answers window queries from one global record that a test fills beforehand, and keeps the handle
// of the latest DPI or rectangle query for checking.
FakeWindowRecord FakeWindow;

unsigned windowDpi(uint64_t window) {
    FakeWindow.askedWindow = window;
    return FakeWindow.dpi;
}

void windowClientRect(uint64_t window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    FakeWindow.askedWindow = window;
    left = FakeWindow.left, top = FakeWindow.top, right = FakeWindow.right, bottom = FakeWindow.bottom;
}

bool windowQKeyDown() { return FakeWindow.qDown; }
