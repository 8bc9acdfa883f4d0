#include "raster/font.h"

#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

#include <algorithm>

namespace {

uint16_t GlyphRow(uint8_t code, int row)
{
    const uint8_t* entry = GlyphTable + 40 * code;
    return uint16_t(entry[2 * row] << 8 | entry[2 * row + 1]);
}

}  // namespace

void DrawGlyph(int32_t x, int32_t y, uint8_t code, uint32_t colour)
{
    // One test first: most of a long console lies below the framebuffer.
    if (x < 0 || y < 0 || x >= Frame.width || y >= Frame.height) {
        return;
    }
    // Read as signed, so 0x80..0xFF are rejected with the control codes.
    if (int8_t(code) < 32 || Frame.pixels == nullptr) {
        return;
    }
    MarkFrameChanged();
    // The origin is inside, so only the right and bottom edges can cut the cell.
    const int columns = int(std::min<int64_t>(kGlyphWidth, int64_t(Frame.width) - x));
    const int rows = int(std::min<int64_t>(kGlyphHeight, int64_t(Frame.height) - y));
    for (int r = 0; r < rows; ++r) {
        const uint16_t bits = GlyphRow(code, r);
        uint32_t* out = Frame.pixels + size_t(y + r) * size_t(Frame.width) + size_t(x);
        for (int k = 0; k < columns; ++k) {
            out[k] = (bits >> (15 - k)) & 1u ? colour : 0x00000000u;
        }
    }
}

void DrawString(const uint8_t* text, uint16_t length)
{
    const int16_t startX = Graphics.penX;
    for (uint16_t i = 0; i < length; ++i) {
        if (text[i] == 0x0A) {
            Graphics.penX = startX;
            Graphics.penY = int16_t(uint16_t(Graphics.penY) + kGlyphHeight);
            continue;
        }
        DrawGlyph(Graphics.penX, Graphics.penY, text[i], Graphics.drawColor);
        // The pen is 16 bits wide and wraps: 32767 + 10 becomes -32759.
        Graphics.penX = int16_t(uint16_t(Graphics.penX) + kGlyphWidth);
    }
}
