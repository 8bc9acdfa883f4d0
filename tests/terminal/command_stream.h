// Feeds command streams to the interpreter, and a fixture that puts the interpreter, the store
// and a small framebuffer into their start-up state.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/psg.h"
#include "fake_host.h"
#include "frame_pixels.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"
#include "stream/interpreter.h"
#include "quorvane_protocol.h"
#include "stream_bytes.h"
#include "stream_world.h"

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
    static void StartFresh() { ResetStreamWorld(kWidth, kHeight); }
};
