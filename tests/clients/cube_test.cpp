// The wireframe cube: projected vertices and the bytes of a frame.
#include <gtest/gtest.h>

#include <cstring>

#include "connection.h"
#include "cube.h"
#include "stream_capture.h"

using Bytes = std::vector<unsigned char>;

// Offset of the title's OP_MOVE: 6 for the clear, 35 per triangle.
constexpr int kTitleMove = 6 + 12 * 35;

TEST(Cube, FirstFrameVerticesAt800x600) {
    struct Case {
        float x, y, z;
        int32_t sx, sy;
    };
    const Case cases[] = {
        {1, 1, -1, 400, 489},   {1, -1, 1, 585, 208},
        {-1, -1, -1, 215, 208}, {-1, -1, 1, 400, 145},  // -155.5 from the centre truncates to -155, not -156
        {-1, 1, -1, 286, 357},  {1, 1, 1, 514, 357},
    };
    // The projection centres on the global area, so it has to be set before any vertex is
    // transformed.
    areaW = 800, areaH = 600;
    for (const Case& c : cases) {
        int32_t sx = 0, sy = 0;
        transform_point(c.x, c.y, c.z, 45.0f, 45.0f, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(sy, c.sy) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(Cube, FirstFrameBytes) {
    areaW = 800, areaH = 600;
    cubeFrame(45.0f);
    // 6 bytes of clear, 12 * 35 = 420 of triangles, 10 + 17 of title and 10 + 18 of hint make 481.
    ASSERT_EQ(cmdp, 481);
    // After the black clear comes the first triangle: a white colour, then three edges, each a
    // move and a line. It runs (286, 357), (514, 357), (400, 489) and back, the same points the
    // vertex test expects.
    const Bytes head = {0x09, 0x00, 0x00, 0x00, 0xFF, 0x06, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x1E, 0x01,
                        0x65, 0x01, 0x10, 0x02, 0x02, 0x65, 0x01, 0x0A, 0x02, 0x02, 0x65, 0x01, 0x10, 0x90,
                        0x01, 0xE9, 0x01, 0x0A, 0x90, 0x01, 0xE9, 0x01, 0x10, 0x1E, 0x01, 0x65, 0x01};
    EXPECT_EQ(Bytes(cmds, cmds + head.size()), head);
    // Title at (320, 540), hint at (10, 10), both drawn in the last triangle's white.
    Bytes tail = {0x0A, 0x40, 0x01, 0x1C, 0x02, 0x14, 0x00, 0x00, 0x11, 0x00};
    const char* title = "3D Wireframe Cube";
    tail.insert(tail.end(), title, title + 17);
    for (unsigned char b : {0x0A, 0x0A, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x00, 0x12, 0x00}) tail.push_back(b);
    const char* hint = "Press 'Q' to quit.";
    tail.insert(tail.end(), hint, hint + 18);
    EXPECT_EQ(Bytes(cmds + kTitleMove, cmds + cmdp), tail);
    EXPECT_EQ(Bytes(cmds + kTitleMove - 35, cmds + kTitleMove - 30), (Bytes{0x09, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Cube, TitleFollowsTheAreaWidthHalvedDownward) {
    struct Case {
        int32_t w, h;
        Bytes move;
    };
    // The title sits 80 left of the halved width and 60 above the bottom: 100 / 2 - 80 = -30, sent
    // as E2 FF.
    const Case cases[] = {
        {801, 600, {0x0A, 0x40, 0x01, 0x1C, 0x02}},  // centre 400, x 320
        {100, 600, {0x0A, 0xE2, 0xFF, 0x1C, 0x02}},  // x -30 as its two's complement
        {800, 40, {0x0A, 0x40, 0x01, 0xEC, 0xFF}},   // y 40 - 60 = -20
    };
    for (const Case& c : cases) {
        areaW = c.w, areaH = c.h;
        cubeFrame(45.0f);
        EXPECT_EQ(Bytes(cmds + kTitleMove, cmds + kTitleMove + 5), c.move) << c.w << " x " << c.h;
    }
}

// Coordinates always fill 16-bit fields, so even off-screen or degenerate points cannot change the
// length. A reader can therefore cut the stream into frames by counting bytes.
TEST(Cube, EveryFrameIs481BytesWhateverTheAngleOrArea) {
    const int32_t areas[][2] = {{800, 600}, {1, 1}, {65535, 65535}, {0, 0}};
    for (const auto& area : areas) {
        areaW = area[0], areaH = area[1];
        for (float angle = 45.0f; angle < 45.0f + 800.0f; angle += 1.0f) {
            cubeFrame(angle);
            ASSERT_EQ(cmdp, 481) << "angle " << angle;
        }
    }
}

TEST(Cube, FirstTurnStepsByWholeDegreesUnreduced) {
    float angle = 45.0f;
    // 314 steps lead from 45 to 359. Whole numbers this small are exact in float, so plain
    // equality holds.
    for (int k = 1; k < 315; k++) {
        angle = nextAngle(angle);
        ASSERT_EQ(angle, 45.0f + float(k)) << "step " << k;
    }
    EXPECT_EQ(nextAngle(angle), 0.0f) << "359 + 1 wraps to 0";
}

TEST(Cube, StillTurnsAfterTwoToTheTwentyFourSteps) {
    // Unreduced, 45 + 2^24 + 1 rounds back to 45 + 2^24 in float and the cube stands still.
    const long steps = 1L << 24;
    float angle = 45.0f;
    // Range failures gather in one flag that is checked after the loop, instead of an assertion in
    // each of 16 million steps.
    bool inRange = true;
    for (long k = 0; k < steps; k++) {
        angle = nextAngle(angle);
        inRange = inRange && angle >= 0.0f && angle < 360.0f;
    }
    EXPECT_TRUE(inRange);
    // The expected angle is reduced in integers before the conversion, so it carries no rounding:
    // 16777261 % 360 = 181, and the next step must give 182.
    EXPECT_EQ(angle, float((45 + steps) % 360));
    EXPECT_EQ(nextAngle(angle), float((45 + steps + 1) % 360));
}
