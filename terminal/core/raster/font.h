// The built-in 10 x 20 font and text drawing.
#pragma once
#include <cstdint>

constexpr int kGlyphWidth = 10;
constexpr int kGlyphHeight = 20;

// 128 entries of 20 big-endian 16-bit rows; bit 15-k of a row is column k. Generated.
extern const uint8_t GlyphTable[128 * 40];

// Draws the opaque cell of code at (x, y): set pixels in colour, clear ones 0x00000000.
// Nothing when (x, y) lies outside the framebuffer or code, read as signed, is below 32.
// A cell straddling the right or bottom edge is clipped.
void DrawGlyph(int32_t x, int32_t y, uint8_t code, uint32_t colour);

// Draws length bytes at the pen in the draw colour and leaves the pen after them: every byte
// but 0x0A moves the pen 10 right, drawn or not; 0x0A returns to the x this text started at,
// 20 lower. The pen wraps at 16 bits (32767 + 10 is -32759).
void DrawString(const uint8_t* text, uint16_t length);
