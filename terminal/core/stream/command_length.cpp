/*
 * Sizes a command from its opcode, or for bitmaps and text from the operands too, so the intake
 * can step over it.
 */
#include "stream/command_length.h"

#include "quorvane_protocol.h"

uint64_t CommandLength(const uint8_t* p, size_t available)
{
    switch (p[0]) {
    case OP_SELECT_BITMAP:
    case OP_SCALE: return 2;
    case OP_VOLUME: return 3;
    case OP_RESIZE:
    case OP_COLOR:
    case OP_MOVE:
    case OP_AUDIO_MASTER:
    case OP_LINE:
    case OP_RECT:
    case OP_ELLIPSE:
    case OP_TONE: return 5;
    // A 2 x 3 bitmap gives 5 + 2 * 3 * 4 = 29.
    case OP_LOAD_BITMAP: return available < 5 ? 0 : 5 + uint64_t(ReadU16(p + 1)) * ReadU16(p + 3) * 4;
    case OP_TEXT: return available < 5 ? 0 : 5 + uint64_t(ReadU16(p + 3));
    default:
        // OP_RESET, OP_CLEAR, OP_BLIT, and every byte that is no opcode.
        return 1;
    }
}
