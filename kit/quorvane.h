/* quorvane.h: draw and beep inside Quorvane I's Terminal from C (C99) or C++.
 *
 * Single-file library. In exactly one source file of the program:
 *
 *     #define QUORVANE_IMPLEMENTATION
 *     #include "quorvane.h"
 *
 * and plain #include "quorvane.h" everywhere else. No link flag is needed: the window system
 * (libX11 on Linux, user32 on Windows) is found at run time; on an old glibc add -ldl.
 *
 *     if (qv_open() != 0) return 1;      // not started by Terminal
 *     qv_color(255, 0, 0, 255);
 *     qv_clear();
 *     qv_flush();
 *
 * One connection per process (a process has one standard output). Commands collect in a
 * buffer and leave in whole commands when it fills and at qv_flush or qv_frame_end, so a frame
 * or a bitmap of any size goes through. Values outside a field's range are clamped to it
 * (a coordinate of 40000 is sent as 32767). docs/protocol.md describes every byte.
 */
#ifndef QUORVANE_H
#define QUORVANE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QV_OP_HELLO = 0x01,
    QV_OP_RESET = 0x03,
    QV_OP_SELECT = 0x04,
    QV_OP_LOAD = 0x05,
    QV_OP_CLEAR = 0x06,
    QV_OP_RESIZE = 0x07,
    QV_OP_SCALE = 0x08,
    QV_OP_COLOR = 0x09,
    QV_OP_MOVE = 0x0A,
    QV_OP_MASTER = 0x0B,
    QV_OP_LINE = 0x10,
    QV_OP_RECT = 0x11,
    QV_OP_ELLIPSE = 0x12,
    QV_OP_BLIT = 0x13,
    QV_OP_TEXT = 0x14,
    QV_OP_TONE = 0x20,
    QV_OP_VOLUME = 0x21,
    QV_OP_FRAME_BEGIN = 0x30,
    QV_OP_FRAME_END = 0x31,
    QV_OP_INPUT_ON = 0x32,
    QV_OP_INPUT_OFF = 0x33
};

enum {
    QV_WAVE_SILENT = 0,
    QV_WAVE_SQUARE = 1,
    QV_WAVE_TRIANGLE = 2,
    QV_WAVE_SAW = 3,
    QV_WAVE_NOISE = 4
};

/* Event types: what qv_poll and qv_wait deliver once qv_input(1) asked for events. */
enum {
    QV_EV_KEY_DOWN = 1,      /* code: key (QV_KEY_*), repeats included */
    QV_EV_KEY_UP = 2,        /* code: key */
    QV_EV_TEXT = 3,          /* code: the typed character, a code point up to 0xFFFF */
    QV_EV_POINTER = 4,       /* code: held buttons (bit 0 left, 1 right, 2 middle); x, y */
    QV_EV_BUTTON_DOWN = 5,   /* code: 1 left, 2 right, 3 middle; x, y */
    QV_EV_BUTTON_UP = 6,     /* as button down */
    QV_EV_WHEEL = 7,         /* y: steps, positive away from the user */
    QV_EV_RESIZE = 8,        /* x, y: the new drawing-area width and height */
    QV_EV_FRAME = 9,         /* code: the presented frame's number modulo 65536 */
    QV_EV_FOCUS = 10         /* code: 1 gained, 0 lost */
};

enum {
    QV_MOD_SHIFT = 1,
    QV_MOD_CTRL = 2,
    QV_MOD_ALT = 4
};

/* Key codes are Windows virtual-key codes: letters and digits are their upper-case ASCII codes
 * ('A', '7'), the others are named here. */
enum {
    QV_KEY_BACKSPACE = 0x08,
    QV_KEY_TAB = 0x09,
    QV_KEY_ENTER = 0x0D,
    QV_KEY_SHIFT = 0x10,
    QV_KEY_CTRL = 0x11,
    QV_KEY_ALT = 0x12,
    QV_KEY_ESCAPE = 0x1B,
    QV_KEY_SPACE = 0x20,
    QV_KEY_LEFT = 0x25,
    QV_KEY_UP = 0x26,
    QV_KEY_RIGHT = 0x27,
    QV_KEY_DOWN = 0x28,
    QV_KEY_F1 = 0x70, /* F2 to F12 follow: QV_KEY_F1 + 11 is F12 */
    QV_KEY_F12 = 0x7B
};

/* One input event, decoded from its 8-byte record. */
typedef struct qv_event {
    uint8_t type;  /* QV_EV_* */
    uint8_t mods;  /* QV_MOD_* held when it happened */
    uint16_t code;
    int16_t x;
    int16_t y;
} qv_event;

/* The handshake: writes the hello byte and reads the terminal's 8 reply bytes (the window
 * handle). 0 once all 8 arrived (all zero too, as in a headless test fed 8 zero bytes);
 * -1 when fewer came, that is, the program was not started by Terminal. */
int qv_open(void);
/* Flushes and forgets the connection (qv_open may be called again). */
void qv_close(void);
/* Writes the buffered commands. 0, or -1 when standard output refused them. */
int qv_flush(void);

/* Pen (0, 0), opaque white, bitmap 0, scale 1, master volume 100, pitch 256. */
void qv_reset(void);
void qv_clear(void);                      /* the whole framebuffer in the colour */
void qv_color(int r, int g, int b, int a);
void qv_move(int x, int y);               /* the pen */
void qv_line(int x, int y);               /* pen to (x, y), both ends drawn; the pen stays */
void qv_rect(int w, int h);               /* filled, top-left corner at the pen */
void qv_ellipse(int rx, int ry);          /* filled, centred on the pen */
void qv_text(const char* text);           /* at the pen, which moves past it; '\n' starts a line */
void qv_select(int id);                   /* bitmap id 0..255 for qv_load and qv_blit */
/* Stores a w x h bitmap of 0xAARRGGBB pixels, rows top to bottom, under the selected id.
 * -1 (and nothing sent) when argb is NULL for a bitmap that has pixels. */
int qv_load(int w, int h, const uint32_t* argb);
void qv_blit(void);                       /* the selected bitmap at the pen */
void qv_scale(int s);                     /* pixels shown as s x s blocks; 0 means 1 */
void qv_resize(int w, int h);             /* asks for a window client area of w x h */
void qv_tone(int channel, int waveform, int hz);  /* channel 0..3, QV_WAVE_* */
void qv_volume(int channel, int percent);
void qv_master(int percent, int pitch);   /* pitch 256 plays frequencies as they are */

/* Synchronized frames (feature "sync"): the terminal runs the commands between them at once
 * and presents only the whole. qv_frame_end also flushes. Harmless where not offered. */
void qv_frame_begin(void);
int qv_frame_end(void);

/* The drawing area: the window's client size divided by the display scale set through this
 * connection; 800 x 400 when no window can be asked. */
void qv_size(int* w, int* h);
/* 1 while the key (QV_KEY_* or 'A'..'Z', '0'..'9') is held now, whatever window has the focus. */
int qv_key(int code);
/* 1 when QUORVANE_FEATURES names the feature ("sync", "input"). Rely on none without it. */
int qv_has(const char* feature);
/* Asks for input events (feature "input") or stops them; flushes. */
void qv_input(int on);
/* The next event: 1 with *event filled, 0 when none has arrived. Never blocks. */
int qv_poll(qv_event* event);
/* As qv_poll, but waits up to timeout_ms (forever when negative) for an event. */
int qv_wait(qv_event* event, int timeout_ms);
void qv_sleep(int ms);
/* The window handle of the reply: 0 when there is no window (headless). */
uint64_t qv_window(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVANE_H */

#ifdef QUORVANE_IMPLEMENTATION
#ifndef QUORVANE_IMPLEMENTED
#define QUORVANE_IMPLEMENTED

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
/* Lean, so names a drawing program likes (Ellipse, Rectangle) stay free in this file too;
 * user32 is loaded at run time. */
#ifndef _WINDOWS_
#define QV__LEAN
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#define NOUSER
#endif
#include <windows.h>
#ifdef QV__LEAN
#undef WIN32_LEAN_AND_MEAN
#undef NOGDI
#undef NOUSER
#undef QV__LEAN
#endif
#else
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Big enough that a frame rarely needs two writes, small enough to live in the binary. */
#define QV__OUT_SIZE 65536
/* A whole number of 8-byte event records. */
#define QV__IN_SIZE 4096
#define QV__RECORD 8

#ifdef _WIN32
typedef struct qv__Rect {
    long left, top, right, bottom;
} qv__Rect;
typedef int(__stdcall* qv__GetClientRectFn)(void*, qv__Rect*);
typedef unsigned(__stdcall* qv__GetDpiForWindowFn)(void*);
typedef short(__stdcall* qv__GetAsyncKeyStateFn)(int);
#endif
typedef int (*qv__XErrorHandler)(void*, void*);
typedef void* (*qv__XOpenDisplayFn)(const char*);
typedef int (*qv__XCloseDisplayFn)(void*);
typedef qv__XErrorHandler (*qv__XSetErrorHandlerFn)(qv__XErrorHandler);
typedef int (*qv__XGetGeometryFn)(void*, unsigned long, unsigned long*, int*, int*, unsigned*,
                                  unsigned*, unsigned*, unsigned*);
typedef int (*qv__XQueryKeymapFn)(void*, char*);
typedef unsigned char (*qv__XKeysymToKeycodeFn)(void*, unsigned long);

static struct {
    unsigned char out[QV__OUT_SIZE];
    size_t outUsed;
    unsigned char in[QV__IN_SIZE];
    size_t inUsed;
    int inputEnded;
    int atExitSet;
    uint64_t window;
    int scale; /* as last set; 0 means 1 */
#ifdef _WIN32
    int user32Tried;
    qv__GetClientRectFn getClientRect;
    qv__GetDpiForWindowFn getDpiForWindow;
    qv__GetAsyncKeyStateFn getAsyncKeyState;
#else
    int x11Tried;
    void* x11;
    void* display;
    qv__XCloseDisplayFn closeDisplay;
    qv__XSetErrorHandlerFn setErrorHandler;
    qv__XGetGeometryFn getGeometry;
    qv__XQueryKeymapFn queryKeymap;
    qv__XKeysymToKeycodeFn keysymToKeycode;
#endif
} qv__;

/* ---- Platform: standard output and input, time, the window system ---- */

#ifdef _WIN32

static int qv__write(const unsigned char* bytes, size_t count)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD chunk = count > 0x40000000u ? 0x40000000u : (DWORD)count;
        DWORD written = 0;
        if (!WriteFile(out, bytes, chunk, &written, NULL) || written == 0) return -1;
        bytes += written;
        count -= written;
    }
    return 0;
}

/* Blocks until it read something: the count, 0 at the end of input, -1 on an error. */
static long qv__read(unsigned char* bytes, size_t count)
{
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, (DWORD)count, &got, NULL)) {
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return (long)got;
}

/* Whether a read would return at once; a console never carries event records. */
static int qv__readable(int timeout_ms)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD type = GetFileType(in);
    DWORD start = GetTickCount();
    if (type == FILE_TYPE_DISK) return 1;
    for (;;) {
        DWORD available = 0;
        int peeked = type == FILE_TYPE_PIPE && PeekNamedPipe(in, NULL, 0, NULL, &available, NULL);
        /* A broken pipe reads as the end of input, which the caller must see. */
        if (type == FILE_TYPE_PIPE && (!peeked || available > 0)) return 1;
        if (timeout_ms >= 0 && GetTickCount() - start >= (DWORD)timeout_ms) return 0;
        Sleep(1);
    }
}

static void qv__sleep(int ms) { Sleep((DWORD)ms); }

/* GetProcAddress gives a FARPROC; copying it is the warning-free way to retype it. */
static void qv__user32Symbol(HMODULE user32, const char* name, void* function, size_t size)
{
    FARPROC found = GetProcAddress(user32, name);
    memset(function, 0, size);
    if (found) memcpy(function, &found, size);
}

#define QV__USER32(field, name) qv__user32Symbol(user32, name, &qv__.field, sizeof qv__.field)

static int qv__user32(void)
{
    if (!qv__.user32Tried) {
        HMODULE user32 = LoadLibraryA("user32.dll");
        qv__.user32Tried = 1;
        if (user32) {
            QV__USER32(getClientRect, "GetClientRect");
            QV__USER32(getDpiForWindow, "GetDpiForWindow");
            QV__USER32(getAsyncKeyState, "GetAsyncKeyState");
        }
    }
    return qv__.getClientRect != NULL;
}

/* Client rectangle times the window's DPI / 96: the clients are not DPI-aware. */
static int qv__windowSize(int* w, int* h)
{
    void* window = (void*)(uintptr_t)qv__.window;
    qv__Rect r;
    float scale = 1.0f;
    if (!qv__user32() || !qv__.getClientRect(window, &r)) return -1;
    if (qv__.getDpiForWindow && qv__.getDpiForWindow(window) > 0) {
        scale = (float)qv__.getDpiForWindow(window) / 96.0f;
    }
    *w = (int)((float)(r.right - r.left) * scale);
    *h = (int)((float)(r.bottom - r.top) * scale);
    return 0;
}

static int qv__keyDown(int code)
{
    return qv__user32() && qv__.getAsyncKeyState && (qv__.getAsyncKeyState(code) & 0x8000) != 0;
}

static void qv__unloadWindowSystem(void) {}

#else

static int qv__write(const unsigned char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t done = write(1, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return -1;
        bytes += done;
        count -= (size_t)done;
    }
    return 0;
}

static long qv__read(unsigned char* bytes, size_t count)
{
    for (;;) {
        ssize_t got = read(0, bytes, count);
        if (got < 0 && errno == EINTR) continue;
        return (long)got;
    }
}

static int qv__readable(int timeout_ms)
{
    struct pollfd p;
    p.fd = 0;
    p.events = POLLIN;
    p.revents = 0;
    /* An interrupted wait counts as a timeout: the caller asks again if it has time left. */
    return poll(&p, 1, timeout_ms) > 0;
}

static void qv__sleep(int ms) { poll(NULL, 0, ms); }

/* dlsym gives an object pointer; copying it is the portable way to make it a function. */
static int qv__symbol(void* library, const char* name, void* function, size_t size)
{
    void* found = dlsym(library, name);
    if (found == NULL) return -1;
    memcpy(function, &found, size);
    return 0;
}

static void qv__unloadWindowSystem(void)
{
    if (qv__.display) qv__.closeDisplay(qv__.display);
    if (qv__.x11) dlclose(qv__.x11);
    qv__.display = NULL;
    qv__.x11 = NULL;
    qv__.x11Tried = 0;
}

#define QV__X11(field, name) qv__symbol(qv__.x11, name, &qv__.field, sizeof qv__.field)

/* libX11 and a display connection, opened once on first use; none without a window. */
static void* qv__display(void)
{
    qv__XOpenDisplayFn openDisplay;
    if (qv__.x11Tried || qv__.window == 0) return qv__.display;
    qv__.x11Tried = 1;
    qv__.x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (qv__.x11 == NULL) qv__.x11 = dlopen("libX11.so", RTLD_LAZY | RTLD_LOCAL);
    if (qv__.x11 == NULL) return NULL;
    if (qv__symbol(qv__.x11, "XOpenDisplay", &openDisplay, sizeof openDisplay) ||
        QV__X11(closeDisplay, "XCloseDisplay") || QV__X11(setErrorHandler, "XSetErrorHandler") ||
        QV__X11(getGeometry, "XGetGeometry") || QV__X11(queryKeymap, "XQueryKeymap") ||
        QV__X11(keysymToKeycode, "XKeysymToKeycode")) {
        qv__unloadWindowSystem();
        qv__.x11Tried = 1;
        return NULL;
    }
    qv__.display = openDisplay(NULL);
    return qv__.display;
}

/* Xlib's default error handler ends the process: a stale window id must not. */
static int qv__ignoreXError(void* display, void* error)
{
    (void)display;
    (void)error;
    return 0;
}

static int qv__windowSize(int* w, int* h)
{
    void* d = qv__display();
    unsigned long root = 0;
    int x = 0, y = 0, ok = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    qv__XErrorHandler previous;
    if (d == NULL) return -1;
    /* A round trip: any error arrives inside the call, so the program's handler returns after. */
    previous = qv__.setErrorHandler(qv__ignoreXError);
    ok = qv__.getGeometry(d, (unsigned long)qv__.window, &root, &x, &y, &width, &height, &border,
                          &depth);
    qv__.setErrorHandler(previous);
    if (!ok || width == 0 || height == 0) return -1;
    *w = (int)width;
    *h = (int)height;
    return 0;
}

/* X keysyms for a virtual-key code; two where the key has a left and a right. */
static int qv__keysyms(int code, unsigned long* syms)
{
    static const unsigned long named[][3] = {
        {QV_KEY_BACKSPACE, 0xFF08, 0}, {QV_KEY_TAB, 0xFF09, 0}, {QV_KEY_ENTER, 0xFF0D, 0xFF8D},
        {QV_KEY_SHIFT, 0xFFE1, 0xFFE2}, {QV_KEY_CTRL, 0xFFE3, 0xFFE4}, {QV_KEY_ALT, 0xFFE9, 0xFFEA},
        {QV_KEY_ESCAPE, 0xFF1B, 0}, {QV_KEY_SPACE, 0x20, 0}, {QV_KEY_LEFT, 0xFF51, 0},
        {QV_KEY_UP, 0xFF52, 0}, {QV_KEY_RIGHT, 0xFF53, 0}, {QV_KEY_DOWN, 0xFF54, 0}};
    size_t i;
    syms[1] = 0;
    /* Letters: the lower-case keysym names the key. */
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        syms[0] = (unsigned long)(code >= 'A' ? code + 32 : code);
        return 0;
    }
    if (code >= QV_KEY_F1 && code <= QV_KEY_F12) {
        syms[0] = 0xFFBEul + (unsigned long)(code - QV_KEY_F1);
        return 0;
    }
    for (i = 0; i < sizeof named / sizeof named[0]; i++) {
        if (named[i][0] == (unsigned long)code) {
            syms[0] = named[i][1];
            syms[1] = named[i][2];
            return 0;
        }
    }
    return -1;
}

/* The server's key map, not events: the terminal's window has the focus, not ours. */
static int qv__keyDown(int code)
{
    void* d = qv__display();
    unsigned long syms[2];
    char keys[32];
    int i;
    if (d == NULL || qv__keysyms(code, syms) != 0 || !qv__.queryKeymap(d, keys)) return 0;
    for (i = 0; i < 2 && syms[i] != 0; i++) {
        unsigned char key = qv__.keysymToKeycode(d, syms[i]);
        if (key != 0 && ((keys[key / 8] >> (key % 8)) & 1)) return 1;
    }
    return 0;
}

#endif

/* ---- Encoding: every command leaves whole through the buffer ---- */

static int qv__clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

/* Makes room for count bytes (at most QV__OUT_SIZE) by writing what is buffered. */
static void qv__room(size_t count)
{
    if (qv__.outUsed + count > QV__OUT_SIZE) qv_flush();
}

static void qv__put(const unsigned char* bytes, size_t count)
{
    qv__room(count);
    memcpy(qv__.out + qv__.outUsed, bytes, count);
    qv__.outUsed += count;
}

static void qv__op(int opcode)
{
    unsigned char b = (unsigned char)opcode;
    qv__put(&b, 1);
}

/* Opcode and two 16-bit fields, already clamped, low byte first. */
static void qv__op2(int opcode, int a, int b)
{
    unsigned char c[5];
    c[0] = (unsigned char)opcode;
    c[1] = (unsigned char)(a & 0xFF);
    c[2] = (unsigned char)((a >> 8) & 0xFF);
    c[3] = (unsigned char)(b & 0xFF);
    c[4] = (unsigned char)((b >> 8) & 0xFF);
    qv__put(c, 5);
}

static void qv__point(int opcode, int x, int y)
{
    qv__op2(opcode, qv__clamp(x, -32768, 32767), qv__clamp(y, -32768, 32767));
}

static void qv__size2(int opcode, int w, int h)
{
    qv__op2(opcode, qv__clamp(w, 0, 65535), qv__clamp(h, 0, 65535));
}

int qv_flush(void)
{
    int result = qv__.outUsed > 0 ? qv__write(qv__.out, qv__.outUsed) : 0;
    qv__.outUsed = 0;
    return result;
}

void qv_reset(void)
{
    qv__.scale = 0;
    qv__op(QV_OP_RESET);
}

void qv_clear(void) { qv__op(QV_OP_CLEAR); }

void qv_color(int r, int g, int b, int a)
{
    unsigned char c[5];
    c[0] = QV_OP_COLOR;
    c[1] = (unsigned char)qv__clamp(b, 0, 255);
    c[2] = (unsigned char)qv__clamp(g, 0, 255);
    c[3] = (unsigned char)qv__clamp(r, 0, 255);
    c[4] = (unsigned char)qv__clamp(a, 0, 255);
    qv__put(c, 5);
}

void qv_move(int x, int y) { qv__point(QV_OP_MOVE, x, y); }
void qv_line(int x, int y) { qv__point(QV_OP_LINE, x, y); }
void qv_rect(int w, int h) { qv__size2(QV_OP_RECT, w, h); }
void qv_ellipse(int rx, int ry) { qv__size2(QV_OP_ELLIPSE, rx, ry); }
void qv_resize(int w, int h) { qv__size2(QV_OP_RESIZE, w, h); }
void qv_master(int percent, int pitch) { qv__size2(QV_OP_MASTER, percent, pitch); }
void qv_blit(void) { qv__op(QV_OP_BLIT); }

/* Opcode and one byte. */
static void qv__op1(int opcode, int value)
{
    unsigned char c[2];
    c[0] = (unsigned char)opcode;
    c[1] = (unsigned char)qv__clamp(value, 0, 255);
    qv__put(c, 2);
}

void qv_select(int id) { qv__op1(QV_OP_SELECT, id); }

void qv_scale(int s)
{
    qv__.scale = qv__clamp(s, 0, 255);
    qv__op1(QV_OP_SCALE, qv__.scale);
}

void qv_tone(int channel, int waveform, int hz)
{
    unsigned char c[5];
    hz = qv__clamp(hz, 0, 65535);
    c[0] = QV_OP_TONE;
    c[1] = (unsigned char)qv__clamp(channel, 0, 255);
    c[2] = (unsigned char)qv__clamp(waveform, 0, 255);
    c[3] = (unsigned char)(hz & 0xFF);
    c[4] = (unsigned char)(hz >> 8);
    qv__put(c, 5);
}

void qv_volume(int channel, int percent)
{
    unsigned char c[3];
    c[0] = QV_OP_VOLUME;
    c[1] = (unsigned char)qv__clamp(channel, 0, 255);
    c[2] = (unsigned char)qv__clamp(percent, 0, 255);
    qv__put(c, 3);
}

/* Bytes of any length through the buffer, written as it fills. */
static void qv__putLong(const unsigned char* bytes, size_t count)
{
    while (count > 0) {
        size_t room, take;
        qv__room(1);
        room = QV__OUT_SIZE - qv__.outUsed;
        take = count < room ? count : room;
        memcpy(qv__.out + qv__.outUsed, bytes, take);
        qv__.outUsed += take;
        bytes += take;
        count -= take;
    }
}

/* A text longer than one command's 65535 bytes goes as several, cut after a line end where
 * one is near: the next command then starts where the line end put the pen. */
void qv_text(const char* text)
{
    size_t left = text ? strlen(text) : 0;
    while (left > 0) {
        size_t take = left < 65535 ? left : 65535;
        if (take < left) {
            size_t end = take;
            while (end > 0 && text[end - 1] != '\n') end--;
            if (end > 0) take = end;
        }
        qv__op2(QV_OP_TEXT, 0, (int)take);
        qv__putLong((const unsigned char*)text, take);
        text += take;
        left -= take;
    }
}

int qv_load(int w, int h, const uint32_t* argb)
{
    uint64_t count, i;
    w = qv__clamp(w, 0, 65535);
    h = qv__clamp(h, 0, 65535);
    count = (uint64_t)w * (uint64_t)h;
    if (argb == NULL && count > 0) return -1;
    qv__op2(QV_OP_LOAD, w, h);
    /* Pixel by pixel into the buffer: the wire order is blue, green, red, alpha on any CPU. */
    for (i = 0; i < count; i++) {
        uint32_t p = argb[i];
        unsigned char c[4];
        c[0] = (unsigned char)(p & 0xFF);
        c[1] = (unsigned char)((p >> 8) & 0xFF);
        c[2] = (unsigned char)((p >> 16) & 0xFF);
        c[3] = (unsigned char)(p >> 24);
        qv__put(c, 4);
    }
    return 0;
}

void qv_frame_begin(void) { qv__op(QV_OP_FRAME_BEGIN); }

int qv_frame_end(void)
{
    qv__op(QV_OP_FRAME_END);
    return qv_flush();
}

void qv_input(int on)
{
    qv__op(on ? QV_OP_INPUT_ON : QV_OP_INPUT_OFF);
    qv_flush();
}

/* ---- Connection, window queries and events ---- */

static void qv__flushAtExit(void) { qv_flush(); }

static void qv__forget(void)
{
    qv__unloadWindowSystem();
    qv__.inUsed = 0;
    qv__.inputEnded = 0;
    qv__.window = 0;
    qv__.scale = 0;
}

int qv_open(void)
{
    static const unsigned char hello = QV_OP_HELLO;
    unsigned char reply[8];
    size_t got = 0;
    int i;
    /* A program that forgets its last qv_flush still gets its last commands out. */
    if (!qv__.atExitSet) qv__.atExitSet = atexit(qv__flushAtExit) == 0;
    /* Commands buffered before the handshake would come before the hello byte: they go. */
    qv__.outUsed = 0;
    qv__forget();
    /* The hello byte alone and at once: the terminal looks at the first piece it reads. */
    qv__write(&hello, 1);
    while (got < sizeof reply) {
        long n = qv__read(reply + got, sizeof reply - got);
        if (n <= 0) return -1;
        got += (size_t)n;
    }
    for (i = 7; i >= 0; i--) qv__.window = qv__.window << 8 | reply[i];
    return 0;
}

void qv_close(void)
{
    qv_flush();
    qv__forget();
}

uint64_t qv_window(void) { return qv__.window; }

void qv_size(int* w, int* h)
{
    int width = 800, height = 400;
    if (qv__.window != 0 && qv__windowSize(&width, &height) != 0) {
        width = 800;
        height = 400;
    }
    if (w) *w = width / (qv__.scale ? qv__.scale : 1);
    if (h) *h = height / (qv__.scale ? qv__.scale : 1);
}

int qv_key(int code) { return qv__.window != 0 && code > 0 && code < 256 && qv__keyDown(code); }

int qv_has(const char* feature)
{
    const char* list = getenv("QUORVANE_FEATURES");
    size_t length = feature ? strlen(feature) : 0;
    if (list == NULL || length == 0) return 0;
    while (*list) {
        size_t word = strcspn(list, " ");
        if (word == length && memcmp(list, feature, length) == 0) return 1;
        list += word;
        while (*list == ' ') list++;
    }
    return 0;
}

static int16_t qv__i16(const unsigned char* p)
{
    long v = (long)p[0] | (long)p[1] << 8;
    return (int16_t)(v >= 32768 ? v - 65536 : v);
}

/* The first complete record of a known type; unknown ones (a later terminal's) are skipped. */
static int qv__take(qv_event* event)
{
    size_t at = 0;
    int found = 0;
    while (!found && qv__.inUsed - at >= QV__RECORD) {
        const unsigned char* r = qv__.in + at;
        at += QV__RECORD;
        if (r[0] < QV_EV_KEY_DOWN || r[0] > QV_EV_FOCUS) continue;
        event->type = r[0];
        event->mods = r[1];
        event->code = (uint16_t)(r[2] | r[3] << 8);
        event->x = qv__i16(r + 4);
        event->y = qv__i16(r + 6);
        found = 1;
    }
    /* What is left, a partial record included, waits at the front for its remaining bytes. */
    memmove(qv__.in, qv__.in + at, qv__.inUsed - at);
    qv__.inUsed -= at;
    return found;
}

/* One read of what standard input holds now, if it holds anything within the timeout. */
static int qv__fill(int timeout_ms)
{
    long got;
    if (qv__.inputEnded || !qv__readable(timeout_ms)) return 0;
    got = qv__read(qv__.in + qv__.inUsed, QV__IN_SIZE - qv__.inUsed);
    if (got <= 0) {
        qv__.inputEnded = 1;
        return 0;
    }
    qv__.inUsed += (size_t)got;
    return 1;
}

int qv_poll(qv_event* event)
{
    qv_event ignored;
    if (event == NULL) event = &ignored;
    return qv__take(event) || (qv__fill(0) && qv__take(event));
}

#ifdef _WIN32
static long long qv__now(void) { return (long long)GetTickCount(); }
#else
static long long qv__now(void)
{
    struct timeval t;
    gettimeofday(&t, NULL);
    return (long long)t.tv_sec * 1000 + (long long)(t.tv_usec / 1000);
}
#endif

int qv_wait(qv_event* event, int timeout_ms)
{
    long long start = qv__now();
    int left = timeout_ms;
    if (qv_poll(event)) return 1;
    for (;;) {
        long long spent;
        /* Ended input never brings an event: sleeping keeps a paced loop paced. */
        if (qv__.inputEnded) {
            qv__sleep(left < 0 ? 1000 : left);
            return 0;
        }
        if (qv__fill(left) && qv_poll(event)) return 1;
        spent = qv__now() - start;
        /* A clock set back counts as no time spent. */
        if (timeout_ms >= 0) {
            left = spent < 0 ? timeout_ms : spent >= timeout_ms ? 0 : timeout_ms - (int)spent;
            if (left == 0) return 0;
        }
    }
}

void qv_sleep(int ms)
{
    if (ms > 0) qv__sleep(ms);
}

#ifdef __cplusplus
}
#endif

#endif /* QUORVANE_IMPLEMENTED */
#endif /* QUORVANE_IMPLEMENTATION */
