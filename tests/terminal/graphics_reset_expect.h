// The values ResetGraphicsFields, ResetGraphicsState and OP_RESET all give the graphics fields.
#pragma once
#include <gtest/gtest.h>

#include "stream/graphics_state.h"

inline void ExpectResetFields()
{
    EXPECT_EQ(Graphics.penX, 0);
    EXPECT_EQ(Graphics.penY, 0);
    EXPECT_EQ(Graphics.drawColor, 0xFFFFFFFFu);
    EXPECT_EQ(Graphics.selectedBitmap, 0u);
    EXPECT_EQ(Graphics.displayScale, 1u);
    EXPECT_EQ(Graphics.masterVolume.load(), 100);
    EXPECT_EQ(Graphics.pitch.load(), 256);
}
