// The rotating wireframe cube: geometry, projection and the bytes of one frame.
// All vertex arithmetic is 32-bit float with every product rounded before it is added.
#pragma once
#include <cstdint>

// Rotates about Y (x and z change) by `degrees`.
void rotY(float& x, float& y, float& z, float degrees);
// Rotates about X (y and z change) by `degrees`.
void rotX(float& x, float& y, float& z, float degrees);
// Perspective onto the terminal's pixels, centred on (areaW / 2, areaH / 2); +y goes down.
void project(float x, float y, float z, int32_t& sx, int32_t& sy);
// Model to pixels: about Y by angleY, about X by angleX, 3 units away, projected.
void transform_point(float x, float y, float z, float angleX, float angleY, int32_t& sx, int32_t& sy);
// Builds one whole frame into cmds (from cmd_reset on) for both angles equal to `angle`:
// black clear, 12 white triangles, title and hint. Always 481 bytes.
void cubeFrame(float angle);
// The angle of the next frame: one degree on, kept within [0, 360) so the step never drifts.
float nextAngle(float angle);
