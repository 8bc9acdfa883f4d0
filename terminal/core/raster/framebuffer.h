// The one ARGB32 pixel surface everything is drawn into; the size of the window's client area.
#pragma once
#include <cstdint>
#include <vector>

struct Framebuffer {
    int32_t width;
    int32_t height;
    uint32_t* pixels;  // width*height words 0xAARRGGBB, row y at y*width, no padding; may be null
};

extern Framebuffer Frame;

// Largest side a framebuffer is ever created with; larger requests are clamped to it.
constexpr int32_t kMaxFramebufferSide = 16384;

// Counts changes of the picture: every drawing operation that reaches the pixel array, every
// re-creation of the framebuffer and every change of the display scale marks one. A host that
// sets Frame up itself marks that too.
void MarkFrameChanged();
uint64_t FrameVersion();

// Sets pixel (x, y) when the pixel array exists and the position lies inside; else nothing.
void PutPixel(int32_t x, int32_t y, uint32_t colour);

// Re-creates Frame on a core-owned pixel array, every pixel 0x00000000. A side below 1
// keeps the current framebuffer and its content; sides above kMaxFramebufferSide are clamped.
// Returns 0, or -1 when the memory cannot be had (Frame is then left without pixels).
int CreateHeapFramebuffer(int32_t width, int32_t height);
void ReleaseHeapFramebuffer();

// The top-left region shown at display scale s: width/s by height/s (remainders dropped).
struct SourceSize {
    int32_t width;
    int32_t height;
};
SourceSize PresentedSource(const Framebuffer& frame, uint32_t displayScale);

// Copies the presented region of frame, magnified by pixel replication, into out, which is
// outWidth*outHeight words. Nearest neighbour: out pixel (x, y) shows source pixel
// (x*sw/outWidth, y*sh/outHeight). Leaves out untouched when the source region is empty.
void MagnifyFramebuffer(const Framebuffer& frame, uint32_t displayScale, uint32_t* out, int32_t outWidth,
                        int32_t outHeight);
