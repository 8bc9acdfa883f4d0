// The command stream's byte vocabulary, shared by Terminal and the client programs.
// Integers are little-endian; coordinates i16, sizes, radii and frequencies u16.
#pragma once
#include <cstdint>

enum Opcode : uint8_t {
    OP_HELLO = 0x01,          // first byte of a client's output: asks for graphics mode
    OP_RESET = 0x03,          // pen, colour, bitmap id, scale, master volume, pitch to defaults
    OP_SELECT_BITMAP = 0x04,  // u8 id
    OP_LOAD_BITMAP = 0x05,    // u16 width, u16 height, width*height*4 pixel bytes (B,G,R,A)
    OP_CLEAR = 0x06,          // fill the framebuffer with the draw colour
    OP_RESIZE = 0x07,         // u16 client width, u16 client height
    OP_SCALE = 0x08,          // u8 display scale, 0 taken as 1
    OP_COLOR = 0x09,          // B, G, R, A
    OP_MOVE = 0x0A,           // i16 x, i16 y
    OP_AUDIO_MASTER = 0x0B,   // u16 master volume (percent), u16 pitch (1/256)
    OP_LINE = 0x10,           // i16 x, i16 y: line from the pen, both ends drawn
    OP_RECT = 0x11,           // u16 width, u16 height at the pen
    OP_ELLIPSE = 0x12,        // u16 horizontal radius, u16 vertical radius around the pen
    OP_BLIT = 0x13,           // selected bitmap at the pen
    OP_TEXT = 0x14,           // 2 reserved bytes, u16 length, length text bytes
    OP_TONE = 0x20,           // u8 channel, u8 waveform, u16 frequency
    OP_VOLUME = 0x21,         // u8 channel, u8 volume (percent)
    // Extensions: one byte each, no operands, so a terminal without them skips them in step.
    OP_FRAME_BEGIN = 0x30,  // commands wait until OP_FRAME_END, then run and present together
    OP_FRAME_END = 0x31,
    OP_INPUT_ON = 0x32,  // the terminal writes input events to the program's standard input
    OP_INPUT_OFF = 0x33,
};

enum Waveform : uint8_t {
    WAVE_SILENT = 0,
    WAVE_SQUARE = 1,
    WAVE_TRIANGLE = 2,
    WAVE_SAW = 3,
    WAVE_NOISE = 4,
};

// Length of the terminal's handshake reply: the window handle, u64 little-endian.
constexpr int kHandshakeReplyBytes = 8;

// Set in the environment of every command the terminal starts: the extensions it offers,
// space-separated. A program relies on none that the variable does not name.
constexpr const char* kFeaturesVariable = "QUORVANE_FEATURES";
constexpr const char* kFeatures = "sync input";

// Input events (after OP_INPUT_ON): 8-byte records on the program's standard input,
// little-endian: u8 type, u8 modifiers, u16 code, i16 x, i16 y.
constexpr int kInputEventBytes = 8;

enum InputEventType : uint8_t {
    EVENT_KEY_DOWN = 1,         // code: Windows virtual-key code, repeats included
    EVENT_KEY_UP = 2,           // code: as key down
    EVENT_TEXT = 3,             // code: the typed character, a code point up to 0xFFFF
    EVENT_POINTER_MOVED = 4,    // code: held buttons (bit 0 left, 1 right, 2 middle); x, y
    EVENT_BUTTON_DOWN = 5,      // code: 1 left, 2 right, 3 middle; x, y
    EVENT_BUTTON_UP = 6,        // as button down
    EVENT_WHEEL = 7,            // y: steps, positive away from the user
    EVENT_RESIZED = 8,          // x, y: the new drawing-area width and height
    EVENT_FRAME_PRESENTED = 9,  // code: the frame counter modulo 65536
    EVENT_FOCUS = 10,           // code: 1 gained, 0 lost
};

// Not MOD_*: windows.h defines MOD_SHIFT and MOD_ALT as hot-key macros with other values.
enum InputModifier : uint8_t {
    MODIFIER_SHIFT = 1,
    MODIFIER_CTRL = 2,
    MODIFIER_ALT = 4,
};

enum PointerButton : uint16_t {
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
    BUTTON_MIDDLE = 3,
};
