// A fresh heap framebuffer and reset graphics state for every raster, font and framebuffer test.
#pragma once
#include "frame_pixels.h"
#include "raster/framebuffer.h"
#include "stream/graphics_state.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using PixelSet = std::set<std::pair<int, int>>;

class FramebufferTest : public ::testing::Test {
protected:
    void SetUp() override { UseFramebuffer(32, 24); }
    void TearDown() override { ReleaseHeapFramebuffer(); }

    static void UseFramebuffer(int32_t width, int32_t height)
    {
        ASSERT_EQ(CreateHeapFramebuffer(width, height), 0);
        ResetGraphicsFields();
    }

    // Every position whose pixel differs from background.
    static PixelSet PixelsNot(uint32_t background)
    {
        PixelSet set;
        for (int y = 0; y < Frame.height; ++y) {
            for (int x = 0; x < Frame.width; ++x) {
                if (PixelAt(x, y) != background) {
                    set.insert({x, y});
                }
            }
        }
        return set;
    }
};
