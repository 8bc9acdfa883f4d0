// The wireframe cube: 8 vertices, 12 triangles drawn as closed line loops.
#include "cube.h"

#include <cmath>

#include "connection.h"
#include "quorvane_protocol.h"

static const float vertices[8][3] = {
    {1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, 1, 1}, {-1, -1, 1},
};

// Vertex numbers from 1; every face is two triangles, so the diagonals show too.
static const int32_t tris[12][3] = {
    {5, 3, 1}, {3, 8, 4}, {7, 6, 8}, {2, 8, 6}, {1, 4, 2}, {5, 2, 6},
    {5, 7, 3}, {3, 7, 8}, {7, 5, 6}, {2, 4, 8}, {1, 3, 4}, {5, 1, 2},
};

static const float focal = 300.0f;

// The radian factor is applied in double and only then rounded to float.
static float radians(float degrees) { return float(degrees * 0.017453292519943295); }

void rotY(float& x, float&, float& z, float degrees) {
    float a = radians(degrees);
    float c = cosf(a), s = sinf(a);
    float nx = x * c + z * s;
    float nz = z * c - x * s;
    x = nx, z = nz;
}

void rotX(float&, float& y, float& z, float degrees) {
    float a = radians(degrees);
    float c = cosf(a), s = sinf(a);
    float ny = y * c - z * s;
    float nz = z * c + y * s;
    y = ny, z = nz;
}

// Truncation toward zero, then the integer half of the area (odd sizes halve downward).
void project(float x, float y, float z, int32_t& sx, int32_t& sy) {
    sx = int32_t((focal * x) / (0.0001f + z)) + areaW / 2;
    sy = int32_t((focal * y) / (0.0001f + z)) + areaH / 2;
}

void transform_point(float x, float y, float z, float angleX, float angleY, int32_t& sx, int32_t& sy) {
    rotY(x, y, z, angleY);
    rotX(x, y, z, angleX);
    z = z + 3.0f;
    project(x, y, z, sx, sy);
}

// A line leaves the pen where it was, so each edge starts with a move.
static void triangle(const int32_t (&p)[3][2]) {
    cmd_color(0xFF, 0xFF, 0xFF, 0xFF);
    for (int k = 0; k < 3; k++) {
        const int32_t* from = p[k];
        const int32_t* to = p[(k + 1) % 3];
        cmd_move(from[0], from[1]);
        cmd_line(to[0], to[1]);
    }
}

void cubeFrame(float angle) {
    static const char title[] = "3D Wireframe Cube";
    static const char hint[] = "Press 'Q' to quit.";
    cmd_reset();
    cmd_color(0x00, 0x00, 0x00, 0xFF);
    cmd_op(OP_CLEAR);
    for (const auto& t : tris) {
        int32_t p[3][2];
        for (int k = 0; k < 3; k++) {
            const float* v = vertices[t[k] - 1];
            transform_point(v[0], v[1], v[2], angle, angle, p[k][0], p[k][1]);
        }
        triangle(p);
    }
    // The texts keep the last triangle's white.
    cmd_move(areaW / 2 - 80, areaH - 60);
    cmd_text(title, sizeof title - 1);
    cmd_move(10, 10);
    cmd_text(hint, sizeof hint - 1);
}

// Below 360 the sum is exact, so the first turn's frames are those of an unreduced angle; the
// reduction keeps the float's precision at whole degrees however long the cube turns.
float nextAngle(float angle) {
    angle += 1.0f;
    return angle >= 360.0f ? angle - 360.0f : angle;
}
