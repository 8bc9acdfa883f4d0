/*
 * Gives all seven graphics fields values unlike their defaults, then checks that
 * ResetGraphicsFields restores each one.
 */
#include "graphics_reset_expect.h"

TEST(GraphicsState, ResetGivesTheDocumentedValues)
{
    Graphics.penX = -5;
    Graphics.penY = 7;
    Graphics.drawColor = 0xFF000000;
    Graphics.displayScale = 3;
    Graphics.selectedBitmap = 9;
    Graphics.masterVolume = 0;
    Graphics.pitch = 0;

    ResetGraphicsFields();

    ExpectResetFields();
}
