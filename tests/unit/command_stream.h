// Feeds command streams to the interpreter, and a fixture that puts the interpreter, the store
// and a small framebuffer into their start-up state.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../common/stream_bytes.h"
#include "audio/psg.h"
#include "fake_host.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"
#include "stream/interpreter.h"
#include "stream/protocol.h"

inline void Feed(const Bytes& bytes)
{
    AppendCommandBytes(bytes.data(), bytes.size());
}

// Feeds and runs one pass, as one frame of the host does.
inline void RunPass(const Bytes& bytes)
{
    Feed(bytes);
    InterpretCommands();
}

inline uint32_t PixelAt(int32_t x, int32_t y)
{
    return Frame.pixels[size_t(y) * size_t(Frame.width) + size_t(x)];
}

inline std::vector<uint32_t> FramePixels()
{
    return std::vector<uint32_t>(Frame.pixels, Frame.pixels + size_t(Frame.width) * size_t(Frame.height));
}

class CommandStreamTest : public testing::Test {
public:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

protected:
    void SetUp() override { StartFresh(); }

    void TearDown() override
    {
        SetCommandBufferBound(kCommandBufferBound);
        SetBitmapStoreBound(kBitmapStoreBound);
    }

public:
    // The state a host has after start-up, and after the end of every program.
    static void StartFresh()
    {
        SetCommandBufferBound(kCommandBufferBound);
        SetBitmapStoreBound(kBitmapStoreBound);
        CreateHeapFramebuffer(kWidth, kHeight);
        ResetGraphicsState();
        ClearBitmapStore();
        FakeHost.resizes.clear();
    }
};
