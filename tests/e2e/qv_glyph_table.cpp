// Prints the core's font table, one line of 40 hex bytes per code 0..127, so the end-to-end
// scripts can render expected text cells without a second copy of the font.
#include "raster/font.h"

#include <cstdio>

int main()
{
    for (int code = 0; code < 128; ++code) {
        for (int i = 0; i < 40; ++i) {
            std::printf("%02x", GlyphTable[code * 40 + i]);
        }
        std::printf("\n");
    }
    return 0;
}
