// The drawing side of the host as it stands after start-up and after every program's end, for
// the fixtures of the stream and console tests.
#pragma once
#include <cstdint>

#include "fake_host.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/interpreter.h"

// Default bounds, reset graphics and sound, an empty store, no window requests seen, and a
// blank heap framebuffer of the given size.
inline void ResetStreamWorld(int32_t width, int32_t height)
{
    SetCommandBufferBound(kCommandBufferBound);
    SetBitmapStoreBound(kBitmapStoreBound);
    ResetGraphicsState();
    ClearBitmapStore();
    FakeHost = FakeHostRecord{};
    CreateHeapFramebuffer(width, height);
}
