// The client side of the command stream: one connection per process, in process-wide variables.
// A frame's commands are collected in `cmds` and leave in one write and one flush (`cmd_push`).
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kCmdsSize = 8000;

extern uint8_t cmds[kCmdsSize];  // the command buffer of the current frame
extern int cmdp;                 // next free byte of cmds; cmds[0..cmdp) is the frame so far
extern bool cmdsOverflow;        // an append did not fit: this frame is dropped at cmd_push
extern uint64_t hwnd;            // the terminal's window, as its 8-byte reply gave it
extern float DPIscale;           // window DPI / 96, taken once in the handshake
extern int32_t areaW, areaH;     // the terminal's client area in physical pixels

// Where the stream goes and where the reply comes from: standard output and input by default.
extern FILE* cmdOut;
extern FILE* cmdIn;

// Empties the frame (and forgets an overflow).
void cmd_reset();
// Writes cmds[0..cmdp) as one item and flushes, leaving cmdp as it is. A frame that overflowed
// is not written at all (a cut frame would leave the terminal waiting inside a command), but
// the flush still happens. Write and flush results are ignored. Returns -1 for a dropped frame.
int cmd_push();

// Appends. Each append goes in whole or not at all; one that does not fit sets cmdsOverflow.
void cmd_u8(int v);
// The low 16 bits of v, low byte first: -1 becomes FF FF, 65537 becomes 01 00.
void cmd_u16(int32_t v);
void cmd_bytes(const void* bytes, int count);

// Whole commands, as the clients use them (byte layouts in stream/protocol.h).
void cmd_op(uint8_t opcode);
void cmd_color(uint8_t b, uint8_t g, uint8_t r, uint8_t a);
void cmd_move(int32_t x, int32_t y);
void cmd_line(int32_t x, int32_t y);
// OP_TEXT with its two reserved bytes 0 and the length; the text has no terminating zero.
void cmd_text(const char* text, int length);
void cmd_tone(uint8_t channel, uint8_t waveform, int32_t frequency);
void cmd_volume(uint8_t channel, uint8_t volume);

// Puts standard input and output into binary mode (no line-end or end-of-file translation).
void binaryStdio();
// Handshake: hello byte alone and flushed, 100 ms pause, then exactly 8 reply bytes taken
// byte for byte. Returns 0 with hwnd, DPIscale, areaW and areaH set, or -1 on a short reply.
int init();
// Client rectangle of `window` times `scale`, each product formed in float and truncated.
void getAreaSize(uint64_t window, float scale, int32_t& w, int32_t& h);
// The quit poll: Q (either case) is held down now, whichever window has the focus.
bool quitPressed();
// Pause between frames.
void sleepMs(int ms);
