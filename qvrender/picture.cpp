#include "picture.h"

#include <new>

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

namespace {

struct PngSink {
    std::vector<uint8_t>* bytes;
    bool failed;
};

// stb hands the encoded bytes over in pieces; exceptions must not cross its C code.
void AppendPng(void* context, void* data, int size)
{
    PngSink& sink = *static_cast<PngSink*>(context);
    try {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        sink.bytes->insert(sink.bytes->end(), begin, begin + size);
    } catch (const std::bad_alloc&) {
        sink.failed = true;
    }
}

// 0xAARRGGBB words to R, G, B bytes in place: byte 3i+2 is written only after word i was
// read, and word i + 1 starts at byte 4i + 4, so nothing is overwritten before it is read.
void DropAlpha(uint32_t* pixels, size_t count)
{
    uint8_t* rgb = reinterpret_cast<uint8_t*>(pixels);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = pixels[i];
        rgb[3 * i] = uint8_t(word >> 16);
        rgb[3 * i + 1] = uint8_t(word >> 8);
        rgb[3 * i + 2] = uint8_t(word);
    }
}

}  // namespace

int EncodePresentedPicture(std::vector<uint8_t>& png, std::string& error)
{
    const int32_t width = Frame.width;
    const int32_t height = Frame.height;
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint32_t> shown;
    try {
        shown.assign(count, 0u);
    } catch (const std::bad_alloc&) {
        error = "out of memory for a picture of " + std::to_string(width) + "x" +
                std::to_string(height);
        return -1;
    }
    MagnifyFramebuffer(Frame, Graphics.displayScale, shown.data(), width, height);
    DropAlpha(shown.data(), count);
    PngSink sink{&png, false};
    if (stbi_write_png_to_func(AppendPng, &sink, width, height, 3, shown.data(), width * 3) == 0 ||
        sink.failed) {
        error = "out of memory while encoding the picture";
        return -1;
    }
    return 0;
}
