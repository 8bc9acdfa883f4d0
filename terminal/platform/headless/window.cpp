// The window seam without a window: OP_RESIZE re-creates the framebuffer at the asked size.
#include "seams/window.h"
#include "raster/framebuffer.h"

void ResizeWindow(uint16_t width, uint16_t height)
{
    CreateHeapFramebuffer(width, height);
}

uint64_t WindowHandle()
{
    return 0;
}

void DebugText(const char*) {}
