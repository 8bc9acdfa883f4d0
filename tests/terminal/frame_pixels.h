// Reading the framebuffer back, for tests that compare pictures pixel by pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/framebuffer.h"

inline uint32_t PixelAt(int32_t x, int32_t y)
{
    return Frame.pixels[size_t(y) * size_t(Frame.width) + size_t(x)];
}

inline std::vector<uint32_t> FramePixels()
{
    return std::vector<uint32_t>(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height));
}
