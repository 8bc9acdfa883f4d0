/*
 * Encodes the global Frame as a PNG, one row at a time. PresentedSource gives the region to show,
 * PresentedRow stretches one line of it to the full width, and the PngWriter compresses that line
 * into the output.
 */
#include "picture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "png_writer.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

namespace {

// Row y of the picture as R, G, B: nearest neighbour, as the window magnifies.
void PresentedRow(const SourceSize& source, int32_t y, uint8_t* rgb)
{
    const int32_t width = Frame.width;
    if (Frame.pixels == nullptr || source.width < 1 || source.height < 1) {
        std::fill(rgb, rgb + 3 * size_t(width), uint8_t(0));
        return;
    }
    // With 200 source rows shown in 400, y 399 gives 199, the last one. The product is 64-bit so
    // that it cannot overflow.
    const int32_t sy = int32_t(int64_t(y) * source.height / Frame.height);
    // Rows are a full frame width apart, even when the source region is narrower.
    const uint32_t* row = Frame.pixels + size_t(sy) * size_t(width);
    for (int32_t x = 0; x < width; ++x, rgb += 3) {
        const uint32_t word = row[int64_t(x) * source.width / width];
        rgb[0] = uint8_t(word >> 16);
        rgb[1] = uint8_t(word >> 8);
        rgb[2] = uint8_t(word);
    }
}

}  // namespace

int WritePresentedPicture(OutputFile& output, std::string& error)
{
    const SourceSize source = PresentedSource(Frame, Graphics.displayScale);
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(3 * size_t(Frame.width));
    } catch (const std::bad_alloc&) {
        error = "out of memory while encoding the picture";
        return -1;
    }
    PngWriter png;
    if (BeginPng(png, output, Frame.width, Frame.height, error) != 0) {
        ReleasePng(png);
        return -1;
    }
    for (int32_t y = 0; y < Frame.height; ++y) {
        PresentedRow(source, y, rgb.data());
        AddPngRow(png, rgb.data());
    }
    EndPng(png);
    ReleasePng(png);
    // Failed writes do not show here: they stay recorded in output until CloseOutput.
    return 0;
}
