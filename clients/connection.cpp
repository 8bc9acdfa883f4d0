// Client connection: the handshake, the frame buffer and the window queries' arithmetic.
#include "connection.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "binary_stdio.h"
#include "quorvane_protocol.h"
#include "window.h"

uint8_t cmds[kCmdsSize];
int cmdp = 0;
bool cmdsOverflow = false;
uint64_t hwnd = 0;
float DPIscale = 1.0f;
int32_t areaW = 0, areaH = 0;
FILE* cmdOut = stdout;
FILE* cmdIn = stdin;

void cmd_reset() {
    cmdp = 0;
    cmdsOverflow = false;
}

int cmd_push() {
    bool whole = !cmdsOverflow;
    if (whole && cmdp > 0) fwrite(cmds, cmdp, 1, cmdOut);
    fflush(cmdOut);
    return whole ? 0 : -1;
}

// Room is checked per field so a command never ends half way inside the buffer.
static bool fits(int count) {
    if (count <= kCmdsSize - cmdp) return true;
    cmdsOverflow = true;
    return false;
}

void cmd_u8(int v) {
    if (!fits(1)) return;
    cmds[cmdp++] = uint8_t(v);
}

void cmd_u16(int32_t v) {
    if (!fits(2)) return;
    cmds[cmdp++] = uint8_t(v);
    cmds[cmdp++] = uint8_t(v >> 8);
}

void cmd_bytes(const void* bytes, int count) {
    if (count <= 0 || !fits(count)) return;
    memcpy(cmds + cmdp, bytes, size_t(count));
    cmdp += count;
}

void cmd_op(uint8_t opcode) { cmd_u8(opcode); }

void cmd_color(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    const uint8_t command[5] = {OP_COLOR, b, g, r, a};
    cmd_bytes(command, 5);
}

// Move and line share their layout: the opcode, then x and y.
static void cmd_point(uint8_t opcode, int32_t x, int32_t y) {
    cmd_u8(opcode);
    cmd_u16(x);
    cmd_u16(y);
}

void cmd_move(int32_t x, int32_t y) { cmd_point(OP_MOVE, x, y); }

void cmd_line(int32_t x, int32_t y) { cmd_point(OP_LINE, x, y); }

void cmd_text(const char* text, int length) {
    cmd_u8(OP_TEXT);
    cmd_u16(0);
    cmd_u16(length);
    cmd_bytes(text, length);
}

void cmd_tone(uint8_t channel, uint8_t waveform, int32_t frequency) {
    cmd_u8(OP_TONE);
    cmd_u8(channel);
    cmd_u8(waveform);
    cmd_u16(frequency);
}

void cmd_volume(uint8_t channel, uint8_t volume) {
    const uint8_t command[3] = {OP_VOLUME, channel, volume};
    cmd_bytes(command, 3);
}

// stdin too: the 8 reply bytes may hold 0D 0A or 1A, which a text-mode read would eat.
void binaryStdio() {
    UseBinaryStandardInput();
    UseBinaryStandardOutput();
}

int init() {
    cmd_reset();
    cmd_op(OP_HELLO);
    cmd_push();
    sleepMs(100);
    uint8_t reply[kHandshakeReplyBytes];
    if (fread(reply, sizeof reply, 1, cmdIn) != 1) return -1;
    hwnd = 0;
    for (int i = kHandshakeReplyBytes - 1; i >= 0; i--) hwnd = hwnd << 8 | reply[i];
    DPIscale = float(float(windowDpi(hwnd)) / 96.0);
    getAreaSize(hwnd, DPIscale, areaW, areaH);
    return 0;
}

void getAreaSize(uint64_t window, float scale, int32_t& w, int32_t& h) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    windowClientRect(window, left, top, right, bottom);
    w = int32_t(float(right - left) * scale);
    h = int32_t(float(bottom - top) * scale);
}

bool quitPressed() { return windowQKeyDown(); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
