// A graphics client for the end-to-end tests of both hosts. It does the handshake, writes the
// 8 reply bytes as 16 hex digits (the handle, little-endian decoded) to REPLY_FILE, sends
// the commands of one scenario, then stays alive until HOLD_FILE exists (at most 60 s) so
// the test can look at the window, and exits 0.
//
//   qv_test_client SCENARIO REPLY_FILE HOLD_FILE
//
// Scenarios (the test scripts know the pixels each one must produce):
//   red     hello, red colour and clear in one write (before reading the reply)
//   draw    text, a line, a rectangle, an ellipse and a blitted 3x2 bitmap on black
//   scale   a few marked pixels, then OP_SCALE 2
//   resize  OP_RESIZE 640x480 and a blue clear in one write
//   huge    the same with OP_RESIZE 65535x65535, more than any screen holds
//   same    a blue clear, then OP_RESIZE 800x400, the size the window already has
//   probe   a 10x10 rectangle and a blit of bitmap 1, all with the state left as found
//   tone    channel 0: square wave 441 Hz, volume 100
//   flood   OP_CLEAR without pause until the terminal stops reading (never waits for HOLD_FILE)
//   sync    a synchronized blue frame and the first half of a red one (a red clear); the rest
//           (a green 400x400 square and the frame's end) once HOLD_FILE-rest exists
#include "binary_stdio.h"
#include "quorvane_protocol.h"
#include "wait_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> out;

void u8(uint8_t v)
{
    out.push_back(v);
}
void u16(uint16_t v)
{
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}
void colour(uint32_t argb)
{
    u8(OP_COLOR);
    u8(uint8_t(argb));
    u8(uint8_t(argb >> 8));
    u8(uint8_t(argb >> 16));
    u8(uint8_t(argb >> 24));
}
void move(int16_t x, int16_t y)
{
    u8(OP_MOVE);
    u16(uint16_t(x));
    u16(uint16_t(y));
}
void op4(uint8_t op, uint16_t a, uint16_t b)
{
    u8(op);
    u16(a);
    u16(b);
}

void flush()
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    out.clear();
}

bool readReply(const char* replyFile)
{
    uint8_t reply[kHandshakeReplyBytes];
    if (std::fread(reply, 1, sizeof reply, stdin) != sizeof reply) {
        return false;
    }
    uint64_t handle = 0;
    for (int i = kHandshakeReplyBytes - 1; i >= 0; --i) {
        handle = handle << 8 | reply[i];
    }
    FILE* file = std::fopen(replyFile, "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "%016llx\n", static_cast<unsigned long long>(handle));
    return std::fclose(file) == 0;
}

void draw()
{
    colour(0xFF000000);
    u8(OP_CLEAR);
    colour(0xFFFFFFFF);
    move(10, 10);
    const char text[] = "Hi";
    op4(OP_TEXT, 0, 2);
    out.insert(out.end(), text, text + 2);
    colour(0xFF00FF00);
    move(100, 50);
    op4(OP_LINE, 200, 50);
    colour(0xFFFF00FF);
    move(100, 100);
    op4(OP_RECT, 30, 20);
    colour(0xFF0000FF);
    move(400, 200);
    op4(OP_ELLIPSE, 30, 20);
    // Six distinct pixels show orientation and byte order.
    u8(OP_SELECT_BITMAP);
    u8(1);
    op4(OP_LOAD_BITMAP, 3, 2);
    for (uint32_t p : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu}) {
        u8(uint8_t(p));
        u8(uint8_t(p >> 8));
        u8(uint8_t(p >> 16));
        u8(uint8_t(p >> 24));
    }
    move(600, 100);
    u8(OP_BLIT);
}

void scale()
{
    colour(0xFF000000);
    u8(OP_CLEAR);
    colour(0xFFFF0000);
    move(0, 0);
    op4(OP_RECT, 1, 1);
    move(399, 199);
    op4(OP_RECT, 1, 1);
    colour(0xFF00FF00);
    move(1, 0);
    op4(OP_RECT, 1, 1);
    // Outside the region shown at scale 2: must stay invisible.
    move(400, 0);
    op4(OP_RECT, 1, 1);
    u8(OP_SCALE);
    u8(2);
}

void probe()
{
    op4(OP_RECT, 10, 10);
    u8(OP_SELECT_BITMAP);
    u8(1);
    move(50, 50);
    u8(OP_BLIT);
}

// Each byte costs the terminal a whole clear; the write fails (or SIGPIPE ends the client)
// once the terminal has closed the pipe.
int floodClears()
{
    const std::vector<uint8_t> clears(65536, OP_CLEAR);
    while (std::fwrite(clears.data(), 1, clears.size(), stdout) == clears.size()) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_test_client SCENARIO REPLY_FILE HOLD_FILE\n");
        return 2;
    }
    UseBinaryStandardInput();
    UseBinaryStandardOutput();
    const std::string scenario = argv[1];
    u8(OP_HELLO);
    if (scenario == "red") {
        colour(0xFFFF0000);
        u8(OP_CLEAR);
    }
    flush();
    if (!readReply(argv[2])) {
        std::fprintf(stderr, "no handshake reply\n");
        return 1;
    }
    if (scenario == "draw") {
        draw();
    } else if (scenario == "scale") {
        scale();
    } else if (scenario == "same") {
        colour(0xFF0000FF);
        u8(OP_CLEAR);
        op4(OP_RESIZE, 800, 400);
    } else if (scenario == "resize" || scenario == "huge") {
        const uint16_t side = scenario == "huge" ? 65535 : 0;
        op4(OP_RESIZE, side ? side : 640, side ? side : 480);
        colour(0xFF0000FF);
        u8(OP_CLEAR);
    } else if (scenario == "probe") {
        probe();
    } else if (scenario == "flood") {
        return floodClears();
    } else if (scenario == "sync") {
        u8(OP_FRAME_BEGIN);
        colour(0xFF0000FF);
        u8(OP_CLEAR);
        u8(OP_FRAME_END);
        u8(OP_FRAME_BEGIN);
        colour(0xFFFF0000);
        u8(OP_CLEAR);
        flush();
        WaitForFile((std::string(argv[3]) + "-rest").c_str());
        colour(0xFF00FF00);
        move(0, 0);
        op4(OP_RECT, 400, 400);
        u8(OP_FRAME_END);
    } else if (scenario == "tone") {
        u8(OP_VOLUME);
        u8(0);
        u8(100);
        u8(OP_TONE);
        u8(0);
        u8(WAVE_SQUARE);
        u16(441);
    }
    flush();
    WaitForFile(argv[3]);
    return 0;
}
