/*
 * Holds the settings that commands write and drawing reads, and restores their defaults.
 */
#include "stream/graphics_state.h"

#include "raster/framebuffer.h"

GraphicsState Graphics{};

void SetDisplayScale(uint32_t scale)
{
    if (scale != Graphics.displayScale) {
        Graphics.displayScale = scale;
        MarkFrameChanged();
    }
}

void ResetGraphicsFields()
{
    Graphics.penX = 0;
    Graphics.penY = 0;
    Graphics.drawColor = 0xFFFFFFFF;
    Graphics.selectedBitmap = 0;
    // Through the setter, so that leaving another scale marks the frame changed.
    SetDisplayScale(1);
    Graphics.masterVolume.store(100, std::memory_order_relaxed);
    Graphics.pitch.store(256, std::memory_order_relaxed);
}
