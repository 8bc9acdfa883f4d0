// The bouncing logos: 80 entities, their steps, the beep and the bytes of one frame.
#pragma once
#include <cstdint>

struct Entity {
    int32_t x, y;    // top-left corner of the logo
    int32_t dx, dy;  // step per frame; negative is left or up
};

constexpr int kLogoCount = 80;
constexpr int kLogoSide = 64;
constexpr int kLogoBytes = kLogoSide * kLogoSide * 4;

extern Entity ents[kLogoCount];
extern int32_t cooldown;  // frames until the beep may start again; 0 at start

// +1 when rand() is odd, -1 when it is even.
int randDir();
// Places every logo wholly inside a W x H area with a step of 5 to 9 pixels per axis, drawing
// rand() in a fixed order per logo: x, y, dx's direction, dx's size, dy's direction, dy's size.
// An axis of 64 pixels or less puts the logos at 0 on it (the draws still happen).
void placeLogos(int32_t W, int32_t H);
// Moves logo i one step in a W x H area, bouncing off any edge it reaches or passes.
// Returns 1 if it bounced on either axis (once, even for both), else 0.
int update_ents(int i, int32_t W, int32_t H);
// Reads a 64 x 64 raw ARGB logo of exactly kLogoBytes bytes. 0 on success; -1 (with `why`
// set to a message) when the file is missing, unreadable or of another size.
int iconRead(const char* path, uint8_t* pixels, const char** why);
// Sends OP_LOAD_BITMAP 64 x 64 with the pixels and flushes.
void sendLogo(const uint8_t* pixels);
// First half of a frame: cmd_reset, black clear, each logo blitted where it stands.
void frameStart();
// Second half, after the area was measured again: the moves, the beep and the caption.
void frameFinish(int32_t W, int32_t H);
