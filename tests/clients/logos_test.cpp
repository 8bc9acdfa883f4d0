// The bouncing logos: the step with its bounce, frame sizes, the beep cooldown, the icon file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "connection.h"
#include "logos.h"
#include "stream_capture.h"

using Bytes = std::vector<unsigned char>;

TEST(Logos, StepBouncesAtOrPastEachEdge) {
    struct Case {
        Entity before;
        int32_t W, H;
        Entity after;
        int bounced;
    };
    const Case cases[] = {
        {{729, 100, 6, 5}, 800, 600, {735, 105, 6, 5}, 0},   // 735 + 64 = 799: inside
        {{730, 100, 6, 5}, 800, 600, {736, 105, -6, 5}, 1},  // touches the right edge
        {{3, 100, -5, 5}, 800, 600, {0, 105, 5, 5}, 1},      // passes the left edge
        {{5, 100, -5, 5}, 800, 600, {0, 105, 5, 5}, 1},      // lands exactly on 0
        {{100, 0, 5, -7}, 800, 600, {105, 0, 5, 7}, 1},      // top edge at the first step
        {{100, 530, 5, 6}, 800, 600, {105, 536, 5, -6}, 1},  // bottom edge
        {{2, 534, -9, 9}, 800, 600, {0, 536, 9, -9}, 1},     // both axes count once
        {{900, 100, -5, 5}, 800, 600, {736, 105, 5, 5}, 1},  // window shrank under it
        {{900, 100, 5, 5}, 800, 600, {736, 105, -5, 5}, 1},
    };
    for (const Case& c : cases) {
        ents[7] = c.before;
        EXPECT_EQ(update_ents(7, c.W, c.H), c.bounced) << c.before.x << "," << c.before.y;
        const Entity& e = ents[7];
        EXPECT_EQ(e.x, c.after.x) << c.before.x << "," << c.before.y;
        EXPECT_EQ(e.y, c.after.y) << c.before.x << "," << c.before.y;
        EXPECT_EQ(e.dx, c.after.dx) << c.before.x << "," << c.before.y;
        EXPECT_EQ(e.dy, c.after.dy) << c.before.x << "," << c.before.y;
    }
}

TEST(Logos, PlacementDrawsInItsFixedOrder) {
    srand(1234);
    placeLogos(800, 600);
    srand(1234);
    for (const Entity& e : ents) {
        int32_t x = rand() % 736;
        int32_t y = rand() % 536;
        int32_t dirX = (rand() & 1) ? 1 : -1;
        int32_t dx = dirX * (rand() % 5 + 5);
        int32_t dirY = (rand() & 1) ? 1 : -1;
        int32_t dy = dirY * (rand() % 5 + 5);
        ASSERT_EQ(e.x, x);
        ASSERT_EQ(e.y, y);
        ASSERT_EQ(e.dx, dx);
        ASSERT_EQ(e.dy, dy);
    }
}

TEST(Logos, PlacementStaysInsideAndSurvivesTinyAreas) {
    const int32_t areas[][2] = {{800, 600}, {65, 65}, {64, 600}, {10, 10}, {0, 0}};
    for (const auto& area : areas) {
        srand(99);
        placeLogos(area[0], area[1]);
        for (const Entity& e : ents) {
            EXPECT_GE(e.x, 0);
            EXPECT_LE(e.x, area[0] > 64 ? area[0] - 65 : 0);
            EXPECT_GE(e.y, 0);
            EXPECT_LE(e.y, area[1] > 64 ? area[1] - 65 : 0);
            EXPECT_GE(abs(e.dx), 5);
            EXPECT_LE(abs(e.dx), 9);
            EXPECT_GE(abs(e.dy), 5);
            EXPECT_LE(abs(e.dy), 9);
        }
    }
}

// Builds one frame as the program does, in a W x H area that never changes.
static Bytes frame(int32_t W, int32_t H) {
    frameStart();
    frameFinish(W, H);
    return Bytes(cmds, cmds + cmdp);
}

// Logos in the middle, far from every edge: nothing bounces for a while.
static void calmLogos() {
    for (Entity& e : ents) e = {300, 200, 5, 5};
}

TEST(Logos, FrameLayoutAndItsThreeSizes) {
    calmLogos();
    ents[0] = {0, 0, -5, -5};  // bounces in every step in the corner
    cooldown = -1;
    Bytes start = frame(800, 600);
    ASSERT_EQ(start.size(), 541u);
    EXPECT_EQ(Bytes(start.begin(), start.begin() + 11),
              (Bytes{0x09, 0, 0, 0, 0xFF, 0x06, 0x0A, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(start[11], 0x13);
    // The logos are drawn where they stood before this frame's step.
    EXPECT_EQ(Bytes(start.begin() + 12, start.begin() + 18), (Bytes{0x0A, 0x2C, 0x01, 0xC8, 0x00, 0x13}));
    const size_t beep = 6 + 80 * 6;
    EXPECT_EQ(Bytes(start.begin() + beep, start.begin() + beep + 8),
              (Bytes{0x20, 0x00, 0x02, 0xB8, 0x01, 0x21, 0x00, 0x50}));
    Bytes caption = {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0, 0, 0, 0, 0x14, 0x00, 0x00, 0x20, 0x00};
    const char* text = "Bouncing Logo\nPress 'Q' to exit.";
    caption.insert(caption.end(), text, text + 32);
    EXPECT_EQ(Bytes(start.end() - 47, start.end()), caption);

    calmLogos();
    cooldown = 1;
    Bytes stop = frame(800, 600);
    ASSERT_EQ(stop.size(), 538u);
    EXPECT_EQ(Bytes(stop.begin() + beep, stop.begin() + beep + 5), (Bytes{0x20, 0x00, 0x00, 0xB8, 0x01}));

    calmLogos();
    cooldown = 3;
    EXPECT_EQ(frame(800, 600).size(), 533u);
}

TEST(Logos, BeepCooldownFromTheFirstFrame) {
    // In a 64 x 64 area every logo bounces in every step, so only the cooldown decides.
    for (Entity& e : ents) e = {0, 0, 5, 5};
    cooldown = 0;
    std::string sizes;
    for (int f = 0; f < 14; f++) {
        size_t n = frame(64, 64).size();
        sizes += n == 541 ? 'S' : n == 538 ? 'E' : n == 533 ? '.' : '?';
    }
    // Never in the first frame; the tone ends in the fourth frame after its start; the next
    // starts six frames after the last.
    EXPECT_EQ(sizes, ".S...E.S...E.S");
}

TEST(Logos, IconMustBeExactlyOneLogo) {
    const std::string path = testing::TempDir() + "qv_icon.raw";
    struct Case {
        long size;
        int result;
    };
    const Case cases[] = {{16383, -1}, {16384, 0}, {16385, -1}, {0, -1}, {-1, -1}};  // -1: no file
    for (const Case& c : cases) {
        remove(path.c_str());
        if (c.size >= 0) {
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            for (long k = 0; k < c.size; k++) fputc(int(k * 7 % 251), f);
            fclose(f);
        }
        static uint8_t pixels[kLogoBytes];
        const char* why = nullptr;
        EXPECT_EQ(iconRead(path.c_str(), pixels, &why), c.result) << c.size << " bytes";
        if (c.result == 0) {
            EXPECT_EQ(pixels[0], 0);
            EXPECT_EQ(pixels[kLogoBytes - 1], (kLogoBytes - 1) * 7 % 251);
        } else {
            EXPECT_NE(why, nullptr) << c.size << " bytes";
        }
    }
    remove(path.c_str());
}

TEST(Logos, LogoLeavesAsOneLoadCommand) {
    StreamCapture io;
    static uint8_t pixels[kLogoBytes];
    for (int k = 0; k < kLogoBytes; k++) pixels[k] = uint8_t(k);
    sendLogo(pixels);
    Bytes expected = {0x05, 0x40, 0x00, 0x40, 0x00};
    expected.insert(expected.end(), pixels, pixels + kLogoBytes);
    EXPECT_EQ(io.written(), expected);
}
