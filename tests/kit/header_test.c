/* quorvane.h as a program sees it: the exact bytes on standard output, the handshake, event
 * records arriving in pieces on standard input, the features and the headless size. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <string.h>

#ifndef QV_TEST_IMPLEMENTATION_ELSEWHERE
#define QUORVANE_IMPLEMENTATION
#endif
#include "quorvane.h"
#include "std_redirect.h"

/* Drives the kit in-process with standard output going to a file and standard input coming from a
   pipe, then compares the exact bytes and results with tables. A test usually opens with OpenWith,
   calls the kit, flushes, and lets ExpectOutput take what was written. Taking consumes the bytes,
   so whatever a test leaves unread counts against the next look. Failures add to this one counter
   and the run goes on; main turns the counter into the exit status. */
static int failures;

/* Unlike an assert this carries on after a failure, so one run reports them all. The do/while (0)
   makes it a single statement that takes a semicolon, also in an if without braces. */
#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            failures++;                                                             \
        }                                                                           \
    } while (0)

/* 262144 bytes, well above the longest output expected here (70010). TakeOutput stops at the
   capacity, so a smaller buffer would split one output over two looks. */
static unsigned char seen[1 << 18];

/* Shows at most 24 bytes, enough for a header and the first data without flooding the log on a
   70000-byte mismatch. */
static void PrintBytes(const char* label, const unsigned char* bytes, size_t count) {
    size_t i;
    fprintf(stderr, "  %s (%u):", label, (unsigned)count);
    for (i = 0; i < count && i < 24; i++) fprintf(stderr, " %02X", bytes[i]);
    fprintf(stderr, "%s\n", count > 24 ? " ..." : "");
}

/* Whatever reached standard output since the last look must be exactly these bytes. */
static int ExpectOutput(const char* name, const unsigned char* expected, size_t count) {
    /* Takes the bytes even when they turn out wrong, so one bad case does not spill into the next. */
    size_t got = TakeOutput(seen, sizeof seen);
    /* With a count of 0 the callers pass NULL, which memcmp must not be given even for zero bytes. */
    if (got == count && (count == 0 || memcmp(seen, expected, count) == 0)) return 1;
    fprintf(stderr, "%s: wrong bytes on standard output\n", name);
    PrintBytes("expected", expected, count);
    PrintBytes("got", seen, got);
    failures++;
    return 0;
}

/* Opens with 8 reply bytes holding this window handle, consuming the hello byte. */
static void OpenWith(uint64_t window) {
    unsigned char reply[8];
    static const unsigned char hello[] = {0x01};
    int i;
    /* Lowest byte first: 0x7FFFFFF5 goes out as F5 FF FF 7F 00 00 00 00. */
    for (i = 0; i < 8; i++) reply[i] = (unsigned char)(window >> (8 * i));
    /* A new pipe drops unread bytes of the previous test and undoes an ended input. The reply is
       fed before qv_open because this single thread could not supply it while qv_open waits. */
    NewInput();
    FeedInput(reply, 8);
    CHECK(qv_open() == 0);
    ExpectOutput("open", hello, 1);
}

/* Each reply is followed by the end of input, so a short one makes qv_open fail instead of waiting
   for more. The second case holds CR, LF and 1A, which text-mode input on Windows would alter or
   take for the end of the file. */
static void TestHandshake(void) {
    static const struct {
        const char* name;
        unsigned char reply[8];
        size_t count;
        int result;
        uint64_t window;
    } cases[] = {
        {"8 zero bytes (headless)", {0}, 8, 0, 0},
        {"line ends and 1A taken byte for byte", {0x0D, 0x0A, 0x1A, 0, 0, 0, 0, 0x80}, 8, 0, 0x80000000001A0A0Dull},
        {"short reply", {1, 2, 3, 4, 5}, 5, -1, 0},
        {"no reply", {0}, 0, -1, 0},
    };
    static const unsigned char hello[] = {0x01};
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        NewInput();
        FeedInput(cases[i].reply, cases[i].count);
        EndInput();
        if (qv_open() != cases[i].result) {
            fprintf(stderr, "%s: qv_open gave the wrong result\n", cases[i].name);
            failures++;
        }
        /* Expected in the failing cases too: the hello byte goes out whatever the reply turns out
           to be. */
        ExpectOutput(cases[i].name, hello, 1);
        /* The handle is compared only after a successful open; the failing rows carry a 0 that is
           not checked. */
        if (cases[i].result == 0 && qv_window() != cases[i].window) {
            fprintf(stderr, "%s: wrong window handle\n", cases[i].name);
            failures++;
        }
    }
    /* Commands made before the handshake would hide the hello byte from the terminal. */
    qv_color(1, 2, 3, 4);
    /* The colour command is still unflushed here, and OpenWith accepts 01 alone, so its five bytes
       must not come out with the hello. */
    OpenWith(0);
}

/* Within each word the four bytes differ, so any swap of channels changes the output. */
static const uint32_t twoPixels[2] = {0xFF102030u, 0x80AABBCCu};

/* These wrappers give each call the same signature, so that the table in TestEncoders can hold
   them as function pointers. */
static void Reset(void) { qv_reset(); }
static void Clear(void) { qv_clear(); }
static void Color(void) { qv_color(255, 128, 1, 200); }
static void ColorClamped(void) { qv_color(300, -5, 0, 255); }
static void Move(void) { qv_move(-5, 10); }
/* Both values lie outside i16: 40000 becomes 32767 (FF 7F) and -40000 becomes -32768 (00 80).
   Plain truncation would give other bytes. */
static void MoveClamped(void) { qv_move(40000, -40000); }
static void Line(void) { qv_line(100, 50); }
static void Rect(void) { qv_rect(640, 0); }
/* The unsigned fields clamp at both ends: -3 becomes 0 and 70000 becomes 65535. */
static void RectClamped(void) { qv_rect(-3, 70000); }
static void Ellipse(void) { qv_ellipse(12, 7); }
static void Text(void) { qv_text("Hi"); }
static void TextEmpty(void) { qv_text(""); }
static void TextNull(void) { qv_text(NULL); }
static void Select(void) { qv_select(7); }
static void SelectClamped(void) { qv_select(300); }
/* The table compares only bytes, so the wrappers of qv_load check its result themselves. */
static void Load(void) { CHECK(qv_load(2, 1, twoPixels) == 0); }
static void LoadEmpty(void) { CHECK(qv_load(0, 5, NULL) == 0); }
/* NULL is refused only when there are pixels to read; the 0 x 5 bitmap above passes NULL and
   succeeds. */
static void LoadMissingPixels(void) { CHECK(qv_load(1, 1, NULL) == -1); }
static void Blit(void) { qv_blit(); }
static void Scale(void) { qv_scale(3); }
static void Resize(void) { qv_resize(640, 480); }
static void Tone(void) { qv_tone(2, QV_WAVE_TRIANGLE, 441); }
static void Volume(void) { qv_volume(1, 50); }
static void Master(void) { qv_master(80, 512); }
static void Frame(void) {
    qv_frame_begin();
    qv_rect(1, 1);
    qv_frame_end();
}
static void InputOn(void) { qv_input(1); }
static void InputOff(void) { qv_input(0); }

static void TestEncoders(void) {
    static const struct {
        const char* name;
        void (*call)(void);
        /* Nonzero for calls that must write without qv_flush. For the others the loop first checks
           that nothing has been written yet. */
        int flushesItself;
        size_t count;
        /* Only the first count bytes are compared; the rest of the array is zero filling. */
        unsigned char bytes[16];
    } cases[] = {
        {"reset", Reset, 0, 1, {0x03}},
        {"clear", Clear, 0, 1, {0x06}},
        {"color is sent blue, green, red, alpha", Color, 0, 5, {0x09, 0x01, 0x80, 0xFF, 0xC8}},
        {"color clamped to 0..255", ColorClamped, 0, 5, {0x09, 0x00, 0x00, 0xFF, 0xFF}},
        {"move, negative x", Move, 0, 5, {0x0A, 0xFB, 0xFF, 0x0A, 0x00}},
        {"move clamped to i16", MoveClamped, 0, 5, {0x0A, 0xFF, 0x7F, 0x00, 0x80}},
        {"line", Line, 0, 5, {0x10, 0x64, 0x00, 0x32, 0x00}},
        {"rect of height 0", Rect, 0, 5, {0x11, 0x80, 0x02, 0x00, 0x00}},
        {"rect clamped to u16", RectClamped, 0, 5, {0x11, 0x00, 0x00, 0xFF, 0xFF}},
        {"ellipse", Ellipse, 0, 5, {0x12, 0x0C, 0x00, 0x07, 0x00}},
        {"text", Text, 0, 7, {0x14, 0x00, 0x00, 0x02, 0x00, 'H', 'i'}},
        {"empty text sends nothing", TextEmpty, 0, 0, {0}},
        {"NULL text sends nothing", TextNull, 0, 0, {0}},
        {"select", Select, 0, 2, {0x04, 0x07}},
        {"select clamped to u8", SelectClamped, 0, 2, {0x04, 0xFF}},
        {"load: ARGB words become B, G, R, A",
         Load,
         0,
         13,
         {0x05, 0x02, 0x00, 0x01, 0x00, 0x30, 0x20, 0x10, 0xFF, 0xCC, 0xBB, 0xAA, 0x80}},
        {"load of an empty bitmap", LoadEmpty, 0, 5, {0x05, 0x00, 0x00, 0x05, 0x00}},
        {"load without pixels sends nothing", LoadMissingPixels, 0, 0, {0}},
        {"blit", Blit, 0, 1, {0x13}},
        {"scale", Scale, 0, 2, {0x08, 0x03}},
        {"resize", Resize, 0, 5, {0x07, 0x80, 0x02, 0xE0, 0x01}},
        {"tone", Tone, 0, 5, {0x20, 0x02, 0x02, 0xB9, 0x01}},
        {"volume", Volume, 0, 3, {0x21, 0x01, 0x32}},
        {"master", Master, 0, 5, {0x0B, 0x50, 0x00, 0x00, 0x02}},
        {"frame end writes the frame", Frame, 1, 7, {0x30, 0x11, 0x01, 0x00, 0x01, 0x00, 0x31}},
        {"input on is written at once", InputOn, 1, 1, {0x32}},
        {"input off is written at once", InputOff, 1, 1, {0x33}},
    };
    size_t i;
    /* One connection serves the whole table, so each row has to leave the kit's buffer empty for
       the next. */
    OpenWith(0);
    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        cases[i].call();
        if (!cases[i].flushesItself) {
            /* Buffered until the flush: a frame leaves in whole commands. */
            ExpectOutput(cases[i].name, NULL, 0);
            qv_flush();
        }
        ExpectOutput(cases[i].name, cases[i].bytes, cases[i].count);
    }
}

/* Returns the new end, so calls chain through n. The caller keeps the total within the target; the
   largest built here is 70010 bytes. */
static size_t Append(unsigned char* to, size_t at, const unsigned char* bytes, size_t count) {
    memcpy(to + at, bytes, count);
    return at + count;
}

/* Commands bigger than the kit's buffer arrive whole and in order. */
static void TestLongCommands(void) {
    /* One more than the 70000 letters: the last byte stays zero from static initialization and
       ends the string. */
    static char text[70001];
    static uint32_t pixels[130 * 130];
    /* The length is the last two bytes of the header, low byte first: FF FF is 65535, and 71 11
       below is 0x1171. Together they make up the 70000 bytes. */
    static const unsigned char first[] = {0x14, 0, 0, 0xFF, 0xFF};
    static const unsigned char second[] = {0x14, 0, 0, 0x71, 0x11}; /* 4465 */
    static const unsigned char clearLoad[] = {0x06, 0x05, 130, 0, 130, 0};
    static const unsigned char blit[] = {0x13};
    static unsigned char expected[sizeof seen];
    size_t n = 0, i;
    OpenWith(0);
    /* No line end: cut at the field's limit. */
    memset(text, 'a', 70000);
    qv_text(text);
    qv_flush();
    n = Append(expected, 0, first, sizeof first);
    n = Append(expected, n, (const unsigned char*)text, 65535);
    n = Append(expected, n, second, sizeof second);
    n = Append(expected, n, (const unsigned char*)text, 4465);
    ExpectOutput("70000 bytes of text", expected, n);
    /* A line end inside the first 65535 bytes: cut right after it. */
    text[40000] = '\n';
    /* The same 70000 bytes now split as 40001 + 29999, because the line end at index 40000 stays
       with the first command. */
    qv_text(text);
    qv_flush();
    n = TakeOutput(seen, sizeof seen);
    /* Still two commands: 2 headers of 5 bytes plus 70000 bytes of text. */
    CHECK(n == 70010);
    CHECK(seen[3] == 0x41 && seen[4] == 0x9C); /* 40001 */
    /* Text starts at offset 5, so the line end sits at 5 + 40000 and the next command's opcode
       follows directly. */
    CHECK(seen[5 + 40000] == '\n' && seen[5 + 40001] == 0x14);
    CHECK(seen[5 + 40001 + 3] == 0x2F && seen[5 + 40001 + 4] == 0x75); /* 29999 */
    /* A bitmap larger than the buffer, after a command already waiting in it. */
    for (i = 0; i < 130 * 130; i++) pixels[i] = (uint32_t)i * 2654435761u;
    qv_clear();
    /* 130 * 130 * 4 is 67600 bytes of pixels. The words were filled by multiplying the index by an
       odd number, so no two are equal and a lost, repeated or moved block shows. */
    CHECK(qv_load(130, 130, pixels) == 0);
    qv_blit();
    qv_flush();
    n = Append(expected, 0, clearLoad, sizeof clearLoad);
    for (i = 0; i < 130 * 130; i++) {
        /* Built by shifts, so the expected B, G, R, A order does not depend on the byte order of
           the machine running the test. */
        const unsigned char wire[4] = {(unsigned char)pixels[i], (unsigned char)(pixels[i] >> 8),
                                       (unsigned char)(pixels[i] >> 16), (unsigned char)(pixels[i] >> 24)};
        n = Append(expected, n, wire, 4);
    }
    n = Append(expected, n, blit, 1);
    ExpectOutput("130 x 130 bitmap", expected, n);
}

static int SameEvent(const qv_event* e, int type, int mods, int code, int x, int y) {
    return e->type == type && e->mods == mods && e->code == code && e->x == x && e->y == y;
}

static void TestEvents(void) {
    /* Records are 8 bytes: type, modifiers, then code, x and y as 16-bit values with the low byte
       first. FD FF is -3 and F4 01 is 500. Four whole records and half of a fifth make 36 bytes. */
    static const unsigned char records[] = {
        1,    QV_MOD_SHIFT,
        0x25, 0,
        0,    0,
        0,    0, /* key down: Shift+Left */
        0,    0,
        0,    0,
        0,    0,
        0,    0, /* no such type: skipped */
        4,    0,
        1,    0,
        0xFD, 0xFF,
        0xF4, 0x01, /* pointer at (-3, 500), left held */
        11,   0,
        0,    0,
        0,    0,
        0,    0, /* a later terminal's type: skipped */
        9,    0,
        0x34, 0x12, /* frame presented: first half only */
    };
    static const unsigned char rest[] = {0, 0, 0, 0};
    qv_event e;
    memset(&e, 0, sizeof e);
    OpenWith(0);
    qv_input(1);
    /* Takes the byte qv_input wrote at once, so that the next test's OpenWith finds only its
       hello. */
    TakeOutput(seen, sizeof seen);
    /* With the pipe open but empty, polling must return 0 without blocking. */
    CHECK(qv_poll(&e) == 0);
    FeedInput(records, sizeof records);
    CHECK(qv_poll(&e) == 1 && SameEvent(&e, QV_EV_KEY_DOWN, QV_MOD_SHIFT, QV_KEY_LEFT, 0, 0));
    /* A record of an unknown type lies before this one, so a single poll has to step over it and
       still deliver the pointer event. */
    CHECK(qv_poll(&e) == 1 && SameEvent(&e, QV_EV_POINTER, 0, 1, -3, 500));
    /* The half record stays until its other half arrives. */
    CHECK(qv_poll(&e) == 0);
    /* Half a record is no event: the wait has to run out its 20 ms and must not throw the four
       bytes away. */
    CHECK(qv_wait(&e, 20) == 0);
    FeedInput(rest, sizeof rest);
    /* The 5000 ms are only an upper limit; the missing half is already in the pipe. */
    CHECK(qv_wait(&e, 5000) == 1 && SameEvent(&e, QV_EV_FRAME, 0, 0x1234, 0, 0));
    CHECK(qv_poll(NULL) == 0);
    /* At the end of input nothing more comes, and nothing blocks. */
    EndInput();
    CHECK(qv_poll(&e) == 0);
    CHECK(qv_wait(&e, 10) == 0);
    CHECK(qv_poll(&e) == 0);
}

static void TestSize(void) {
    static const struct {
        uint64_t window;
        /* Sizes are divided by the scale and rounded down: 800 / 3 gives 266 and 400 / 3 gives
           133. A scale of 0 counts as 1. */
        int scale; /* -1: qv_reset after a scale of 4 */
        int w, h;
    } cases[] = {
        {0, 1, 800, 400},
        {0, 2, 400, 200},
        {0, 3, 266, 133},
        {0, 0, 800, 400},
        {0, -1, 800, 400},
        /* A handle the window system does not know: the same fallback, and no crash. */
        {0x7FFFFFF5ull, 1, 800, 400},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        /* Starting from 0, a size that qv_size never stores fails the comparison. */
        int w = 0, h = 0;
        /* The scale and reset commands of the previous case were never flushed, yet only the hello
           may appear here, so opening again must not send them. */
        OpenWith(cases[i].window);
        if (cases[i].scale < 0) {
            /* Without the reset taking the scale back to 1, the size would come out as 200 x 100. */
            qv_scale(4);
            qv_reset();
        } else {
            qv_scale(cases[i].scale);
        }
        qv_size(&w, &h);
        if (w != cases[i].w || h != cases[i].h) {
            fprintf(stderr, "size case %u: got %d x %d\n", (unsigned)i, w, h);
            failures++;
        }
        CHECK(qv_key(QV_KEY_ESCAPE) == 0);
    }
    /* Either result pointer may be NULL; the test is that this returns. */
    qv_size(NULL, NULL);
}

/* A feature matches only as a whole word between spaces: neither the prefix "syn" nor the longer
   "synchronized" counts, and a name containing a space never matches. */
static void TestFeatures(void) {
    static const struct {
        const char* variable;
        const char* feature;
        int has;
    } cases[] = {
        {"sync input", "sync", 1}, {"sync input", "input", 1},  {"  input   sync ", "sync", 1},
        {"sync input", "syn", 0},  {"synchronized", "sync", 0}, {"sync input", "sync input", 0},
        {"sync input", "", 0},     {"sync input", NULL, 0},     {"", "sync", 0},
        {NULL, "sync", 0},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        /* The variable changes between calls in one process, so these rows pass only if qv_has
           does not hold on to an earlier value. */
        SetFeatures(cases[i].variable);
        if (qv_has(cases[i].feature) != cases[i].has) {
            fprintf(stderr, "features '%s': qv_has(\"%s\") is wrong\n",
                    cases[i].variable ? cases[i].variable : "(unset)", cases[i].feature ? cases[i].feature : "(null)");
            failures++;
        }
    }
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "kit_header_test.out";
    /* Has to come before any call of the kit, or its first bytes would go to the real standard
       output. From here on messages can only use standard error. */
    if (RedirectOutput(path) != 0 || NewInput() != 0) {
        fprintf(stderr, "cannot redirect standard output and input\n");
        /* A separate status, so that a broken setup is not mistaken for failed checks, which give
           1. */
        return 2;
    }
    TestHandshake();
    TestEncoders();
    TestLongCommands();
    TestEvents();
    TestSize();
    TestFeatures();
    qv_close();
    fprintf(stderr, "%s\n", failures ? "FAILED" : "all passed");
    return failures ? 1 : 0;
}
