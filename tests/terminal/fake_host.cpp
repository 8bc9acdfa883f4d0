// The window seam for unit tests: a heap framebuffer, a chosen handle, recorded debug texts.
#include "fake_host.h"

#include "seams/window.h"
#include "raster/framebuffer.h"

FakeHostRecord FakeHost;

void ResizeWindow(uint16_t width, uint16_t height)
{
    FakeHost.resizes.push_back({width, height});
    CreateHeapFramebuffer(width, height);
}

uint64_t WindowHandle()
{
    return FakeHost.windowHandle;
}

void DebugText(const char* text)
{
    FakeHost.debugTexts.emplace_back(text);
}
