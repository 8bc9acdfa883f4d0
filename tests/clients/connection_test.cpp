// The client connection: handshake bytes, field encoding, the frame buffer's bound, the area.
#include <gtest/gtest.h>

#include "connection.h"
#include "fake_window.h"
#include "stream_capture.h"

using Bytes = std::vector<unsigned char>;

TEST(Handshake, SendsHelloAloneAndTakesTheReplyByteForByte) {
    // A handle holding 0D 0A and 1A: a text-mode read would turn it into something else.
    StreamCapture io;
    // The handle arrives low byte first, so 05 ends up lowest and 81 highest in
    // 0x81000D0A1A0A0D05.
    io.reply({0x05, 0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x00, 0x81, 0x77});
    FakeWindow = {};
    FakeWindow.right = 800, FakeWindow.bottom = 600;
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(io.written(), Bytes{0x01});
    EXPECT_EQ(hwnd, 0x81000D0A1A0A0D05u);
    EXPECT_EQ(FakeWindow.askedWindow, hwnd);
    // Exactly 8 bytes were taken: the ninth is still there.
    EXPECT_EQ(fgetc(io.in), 0x77);
    // The record's default of 96 DPI gives a scale of 1, so the area equals the client rect.
    EXPECT_EQ(DPIscale, 1.0f);
    EXPECT_EQ(areaW, 800);
    EXPECT_EQ(areaH, 600);
}

TEST(Handshake, ShortReplyFails) {
    // Seven bytes is the longest reply that is still one short of a handle. The hello is written
    // in each case, as it goes out before the reply is read.
    for (size_t length : {0u, 1u, 7u}) {
        StreamCapture io;
        io.reply(Bytes(length, 0x42));
        EXPECT_EQ(init(), -1) << length << " reply bytes";
        EXPECT_EQ(io.written(), Bytes{0x01});
    }
}

TEST(Handshake, AreaIsTheClientRectTimesDpiOver96Truncated) {
    struct Case {
        unsigned dpi;
        int32_t left, top, right, bottom;
        int32_t w, h;
    };
    // At 120 DPI the scale is 1.25: (810 - 10) * 1.25 = 1000 and (620 - 20) * 1.25 = 750.
    const Case cases[] = {
        {144, 0, 0, 801, 601, 1201, 901},                                      // 1201.5 and 901.5 cut toward zero
        {96, 0, 0, 800, 600, 800, 600},   {120, 10, 20, 810, 620, 1000, 750},  // only the extent counts
        {168, 0, 0, 3, 5, 5, 8},                                               // 5.25 and 8.75
        {96, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Every round opens the same two paths again, so the capture must live inside the loop:
        // its destructor closes and removes the files before the next one truncates them.
        StreamCapture io;
        io.reply(Bytes(8, 0));
        FakeWindow = {};
        FakeWindow.dpi = c.dpi;
        FakeWindow.left = c.left, FakeWindow.top = c.top;
        FakeWindow.right = c.right, FakeWindow.bottom = c.bottom;
        ASSERT_EQ(init(), 0);
        EXPECT_EQ(areaW, c.w) << c.dpi << " DPI, right " << c.right;
        EXPECT_EQ(areaH, c.h) << c.dpi << " DPI, bottom " << c.bottom;
    }
}

TEST(CommandBuffer, SixteenBitFieldsKeepTheLowBitsLowByteFirst) {
    struct Case {
        int32_t value;
        unsigned char low, high;
    };
    // 70000 is 0x11170, which leaves 70 11 once the bits above 16 are dropped; -32769 likewise
    // wraps to 0x7FFF.
    const Case cases[] = {
        {-1, 0xFF, 0xFF},    {-5, 0xFB, 0xFF},    {300, 0x2C, 0x01},   {65535, 0xFF, 0xFF},
        {65536, 0x00, 0x00}, {65537, 0x01, 0x00}, {70000, 0x70, 0x11}, {-32769, 0xFF, 0x7F},
    };
    for (const Case& c : cases) {
        cmd_reset();
        cmd_u16(c.value);
        EXPECT_EQ(frameBytes(), (Bytes{c.low, c.high})) << c.value;
    }
}

TEST(CommandBuffer, CommandsHaveTheirWireLayout) {
    cmd_reset();
    cmd_move(-5, 0);
    cmd_line(100, 50);
    cmd_text("Hi", 2);
    cmd_tone(0, 2, 440);
    cmd_volume(0, 80);
    cmd_color(1, 2, 3, 4);
    // Coordinates, the text length and the frequency take two bytes each, so 440 becomes B8 01.
    // Text carries two zero bytes, then its length, then the characters without a terminator.
    EXPECT_EQ(frameBytes(),
              (Bytes{0x0A, 0xFB, 0xFF, 0x00, 0x00, 0x10, 0x64, 0x00, 0x32, 0x00, 0x14, 0x00, 0x00, 0x02, 0x00,
                     'H',  'i',  0x20, 0x00, 0x02, 0xB8, 0x01, 0x21, 0x00, 0x50, 0x09, 1,    2,    3,    4}));
}

TEST(CommandBuffer, PushWritesTheFrameOnceAndKeepsIt) {
    StreamCapture io;
    cmd_push();
    EXPECT_TRUE(io.written().empty()) << "an empty frame writes nothing";
    cmd_color(0, 0, 0, 0xFF);
    cmd_op(0x06);
    EXPECT_EQ(cmd_push(), 0);
    // Pushing leaves the 5 colour bytes and the opcode in the buffer, so a caller has to reset
    // before building the next frame.
    EXPECT_EQ(cmdp, 6);
    EXPECT_EQ(io.written(), (Bytes{0x09, 0, 0, 0, 0xFF, 0x06}));
}

TEST(CommandBuffer, AppendingPastTheEndIsRefusedAndTheFrameDropped) {
    StreamCapture io;
    // Three bytes short of full: the single byte that follows leaves room for two.
    const Bytes filler(kCmdsSize - 3, 0x0C);
    cmd_bytes(filler.data(), int(filler.size()));
    cmd_u8(0x06);
    EXPECT_FALSE(cmdsOverflow) << "up to the last byte fits";
    cmd_move(1, 2);  // 5 bytes into the 2 left: only the opcode fits
    EXPECT_TRUE(cmdsOverflow);
    EXPECT_LE(cmdp, kCmdsSize);
    // Appends after the overflow must respect the bound too, since drawing code carries on without
    // checking each call.
    cmd_text("abc", 3);
    EXPECT_LE(cmdp, kCmdsSize);
    EXPECT_EQ(cmd_push(), -1);
    EXPECT_TRUE(io.written().empty()) << "a cut frame would leave the terminal inside a command";
    // Reset also clears the overflow mark; otherwise one oversized frame would block all later
    // ones.
    cmd_reset();
    cmd_op(0x06);
    EXPECT_EQ(cmd_push(), 0);
    EXPECT_EQ(io.written(), Bytes{0x06});
}
