// Window queries on X11: the reply is the terminal's window id (XID), sizes are physical pixels.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "window.h"

static Display* display;
static bool displayTried;

// A stale or foreign window id must not end the client: Xlib's default handler exits.
static int ignoreXError(Display*, XErrorEvent*) { return 0; }

// One connection, opened on first use; none at all without a display.
static Display* connection() {
    if (!displayTried) {
        displayTried = true;
        display = XOpenDisplay(nullptr);
        if (display) XSetErrorHandler(ignoreXError);
    }
    return display;
}

// X11 reports physical pixels, so the scale is 1.
unsigned windowDpi(uint64_t) { return 96; }

void windowClientRect(uint64_t window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = top = right = bottom = 0;
    XWindowAttributes attributes;
    Display* d = connection();
    if (!d || !XGetWindowAttributes(d, Window(window), &attributes)) return;
    right = attributes.width;
    bottom = attributes.height;
}

// The server's key map, not events: the terminal's window has the focus, not ours.
bool windowQKeyDown() {
    Display* d = connection();
    if (!d) return false;
    KeyCode q = XKeysymToKeycode(d, XK_q);
    char keys[32];
    if (q == 0 || !XQueryKeymap(d, keys)) return false;
    return (keys[q / 8] >> (q % 8)) & 1;
}
