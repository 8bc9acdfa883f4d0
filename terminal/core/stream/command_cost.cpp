#include "stream/command_cost.h"

#include <algorithm>

#include "raster/font.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/command_length.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

namespace {

// Parsing and dispatch of any command.
constexpr uint64_t kCommandCost = 16;
// A log line on standard output.
constexpr uint64_t kLogCost = 256;

// A w x h area as far as the framebuffer can show it.
uint64_t Visible(uint64_t w, uint64_t h)
{
    return std::min<uint64_t>(w, uint64_t(std::max(Frame.width, 0))) *
           std::min<uint64_t>(h, uint64_t(std::max(Frame.height, 0)));
}

uint64_t BlitCost()
{
    const Bitmap* bitmap = FindBitmap(Graphics.selectedBitmap);
    return bitmap == nullptr ? 0 : Visible(bitmap->width, bitmap->height);
}

}  // namespace

uint64_t CommandCost(const uint8_t* p)
{
    switch (p[0]) {
    case OP_CLEAR: return kCommandCost + Visible(UINT32_MAX, UINT32_MAX);
    case OP_RESIZE: return kCommandCost + uint64_t(ReadU16(p + 1)) * ReadU16(p + 3);
    case OP_LOAD_BITMAP: return kCommandCost + kLogCost + uint64_t(ReadU16(p + 1)) * ReadU16(p + 3);
    case OP_LINE: return kCommandCost + uint64_t(std::max(Frame.width, 0)) + uint64_t(std::max(Frame.height, 0));
    case OP_RECT: return kCommandCost + Visible(ReadU16(p + 1), ReadU16(p + 3));
    // Every visible row of the box is worked out, drawn or not.
    case OP_ELLIPSE:
        return kCommandCost + Visible(2 * uint64_t(ReadU16(p + 1)) + 1, 2 * uint64_t(ReadU16(p + 3)) + 1) +
               uint64_t(std::max(Frame.height, 0));
    case OP_BLIT: return kCommandCost + BlitCost();
    case OP_TEXT: return kCommandCost + uint64_t(ReadU16(p + 3)) * kGlyphWidth * kGlyphHeight;
    case OP_TONE:
    case OP_VOLUME: return kCommandCost + kLogCost;
    default: return kCommandCost;
    }
}
