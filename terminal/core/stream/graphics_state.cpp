#include "stream/graphics_state.h"

GraphicsState Graphics{};

void ResetGraphicsFields()
{
    Graphics.penX = 0;
    Graphics.penY = 0;
    Graphics.drawColor = 0xFFFFFFFF;
    Graphics.selectedBitmap = 0;
    Graphics.displayScale = 1;
    Graphics.masterVolume.store(100, std::memory_order_relaxed);
    Graphics.pitch.store(256, std::memory_order_relaxed);
}
