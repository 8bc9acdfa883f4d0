// Solid drawing primitives, one colour, no blending. The pixels are those of the unclipped
// shape that lie inside the framebuffer. Every primitive clips its ranges before it loops, so
// it costs only its visible part.
// Nothing is drawn while the framebuffer has no pixel array.
#pragma once
#include <cstdint>

// Every pixel to colour; nothing when there is no pixel array.
void FillFramebuffer(uint32_t colour);

// One pixel wide, both end points drawn: the integer error walk from (x0, y0) to (x1, y1)
// with err = dx - dy, stepping x when 2*err > -dy and y when 2*err < dx. Where the walk ties,
// the two directions differ: (0,0)-(2,1) sets (1,0), (2,1)-(0,0) sets (1,1).
void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// w*h pixels with the top-left corner at (x, y); nothing when w or h is 0 (or negative).
void FillRectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// Every (cx+dx, cy+dy) with |dx| <= rx, |dy| <= ry and dx^2*ry^2 + dy^2*rx^2 <= rx^2*ry^2,
// evaluated exactly for any radii. A zero radius gives a line through the centre; a negative
// radius gives nothing.
void FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
