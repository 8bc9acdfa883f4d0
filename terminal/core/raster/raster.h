// Solid drawing primitives. Every one clips to the framebuffer before it loops, so the
// pixels are those of the unclipped shape that lie inside, at the cost of the visible part.
#pragma once
#include <cstdint>

// Every pixel to colour; nothing when there is no pixel array.
void FillFramebuffer(uint32_t colour);

// One pixel wide, both end points drawn, the same pixels whichever end it starts from
// in the integer error-walk sense (see the tests for the exact sets).
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// w*h pixels with the top-left corner at (x, y); nothing when w or h is 0.
void FillRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// Every (cx+dx, cy+dy) with dx^2*ry^2 + dy^2*rx^2 <= rx^2*ry^2, evaluated exactly.
void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
