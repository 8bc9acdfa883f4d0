/*
 * Keeps the one surface that drawing code writes into directly, and a counter raised when its
 * picture changes. After CreateHeapFramebuffer, Frame.pixels borrows from heapPixels, so a copy of
 * that pointer dangles after the next create or release. MagnifyFramebuffer only reads the frame
 * passed in, sized by PresentedSource.
 */
#include "raster/framebuffer.h"

#include <algorithm>
#include <new>

Framebuffer Frame{};

namespace {
// The pixel array when the core owns it (Linux host, headless programs, tests).
std::vector<uint32_t> heapPixels;
uint64_t version = 0;
}  // namespace

void MarkFrameChanged()
{
    ++version;
}

uint64_t FrameVersion()
{
    return version;
}

void PutPixel(int32_t x, int32_t y, uint32_t colour)
{
    if (Frame.pixels == nullptr || x < 0 || y < 0 || x >= Frame.width || y >= Frame.height) {
        return;
    }
    Frame.pixels[size_t(y) * size_t(Frame.width) + size_t(x)] = colour;
    MarkFrameChanged();
}

int CreateHeapFramebuffer(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        return 0;
    }
    width = std::min(width, kMaxFramebufferSide);
    height = std::min(height, kMaxFramebufferSide);
    // The old array goes before the new one is allocated, so the two never take up memory
    // together; the old picture is lost even if the allocation then fails.
    ReleaseHeapFramebuffer();
    MarkFrameChanged();
    Frame.width = width;
    Frame.height = height;
    try {
        heapPixels.assign(size_t(width) * size_t(height), 0u);
    } catch (const std::bad_alloc&) {
        // Frame already has the new size here but null pixels, so code must test pixels, not the
        // size, before drawing.
        return -1;
    }
    Frame.pixels = heapPixels.data();
    return 0;
}

void ReleaseHeapFramebuffer()
{
    Frame.pixels = nullptr;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(heapPixels);
    MarkFrameChanged();
}

SourceSize PresentedSource(const Framebuffer& frame, uint32_t displayScale)
{
    if (displayScale == 0) {
        displayScale = 1;
    }
    return {int32_t(uint32_t(frame.width) / displayScale), int32_t(uint32_t(frame.height) / displayScale)};
}

void MagnifyFramebuffer(const Framebuffer& frame, uint32_t displayScale, uint32_t* out, int32_t outWidth,
                        int32_t outHeight)
{
    const SourceSize source = PresentedSource(frame, displayScale);
    if (frame.pixels == nullptr || source.width < 1 || source.height < 1) {
        return;
    }
    for (int32_t y = 0; y < outHeight; ++y) {
        // The 64-bit product cannot overflow, and y < outHeight keeps sy below source.height: 3
        // source rows on 7 output rows give 0,0,0,1,1,2,2.
        const int32_t sy = int32_t(int64_t(y) * source.height / outHeight);
        const uint32_t* row = frame.pixels + size_t(sy) * size_t(frame.width);
        uint32_t* dst = out + size_t(y) * size_t(outWidth);
        for (int32_t x = 0; x < outWidth; ++x) {
            dst[x] = row[int64_t(x) * source.width / outWidth];
        }
    }
}
