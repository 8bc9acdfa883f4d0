// The settings a graphics program changes with its commands.
#pragma once
#include <atomic>
#include <cstdint>

struct GraphicsState {
    int16_t penX;
    int16_t penY;
    // Read by the audio thread while the interpreter writes them: each is stored whole (relaxed).
    std::atomic<uint16_t> masterVolume;
    std::atomic<uint16_t> pitch;
    uint32_t displayScale;
    uint32_t drawColor;  // 0xAARRGGBB
    uint32_t selectedBitmap;
};

// Every field is 0 until the host's start-up reset.
extern GraphicsState Graphics;

// A new display scale; a different one changes the picture shown.
void SetDisplayScale(uint32_t scale);

// Pen (0, 0), white, bitmap 0, scale 1, master volume 100, pitch 256. What OP_RESET does.
void ResetGraphicsFields();
