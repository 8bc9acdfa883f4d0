/*
 * Fills the shared graphics state with other values, resets it and checks the start values field
 * by field.
 */
#include "stream/graphics_state.h"

#include <gtest/gtest.h>

TEST(GraphicsState, ResetGivesTheDocumentedValues)
{
    // Each value differs from its default, so a field the reset skipped would fail below.
    Graphics.penX = -5;
    Graphics.penY = 7;
    Graphics.drawColor = 0xFF000000;
    Graphics.displayScale = 3;
    Graphics.selectedBitmap = 9;
    Graphics.masterVolume = 0;
    Graphics.pitch = 0;

    ResetGraphicsFields();

    EXPECT_EQ(Graphics.penX, 0);
    EXPECT_EQ(Graphics.penY, 0);
    EXPECT_EQ(Graphics.drawColor, 0xFFFFFFFFu);
    EXPECT_EQ(Graphics.displayScale, 1u);
    EXPECT_EQ(Graphics.selectedBitmap, 0u);
    EXPECT_EQ(Graphics.masterVolume.load(), 100);
    EXPECT_EQ(Graphics.pitch.load(), 256);
}
