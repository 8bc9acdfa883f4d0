/*
 * Feeds byte streams to the command interpreter and checks the graphics fields, sound channels,
 * bitmaps, picture, pending bytes and log text that result. Bytes go in through RunPass, or
 * through AppendCommandBytes followed by InterpretCommands when a test needs to look between the
 * two. The interpreter works on global state, so tests that run several cases call StartFresh
 * before each. Log lines are read by capturing standard output, and a capture has to be collected
 * before the next one starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "command_stream.h"
#include "graphics_reset_expect.h"
#include "stream_outcome.h"

namespace {

// The whole outcome of a run and what it logged.
struct Snapshot {
    StreamOutcome state;
    std::string log;

    // Compares the state and the log together, so one == covers everything a run left behind.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(std::string log)
{
    return {ObserveStream(), std::move(log)};
}

// Every opcode, unknown bytes, both variable-length commands at zero length, a resize that
// later drawing must follow, and text with a line break.
Bytes RichStream()
{
    // 0x0C, 0xFF and 0x22 are the bytes that are no opcode, the last of them at the very end of
    // the stream. Bitmap 9 is selected but never loaded, and 7 is selected again before the first
    // blit.
    return Cat({
        Cmd(OP_HELLO),
        ColorCmd(0xFF102030),
        Cmd(OP_CLEAR),
        Cmd(0x0C),
        Cmd16(OP_RESIZE, 80, 60),
        Cmd(OP_SCALE, {2}),
        Cmd(OP_SELECT_BITMAP, {7}),
        LoadCmd(3, 2, {0x00000001, 0x11223344, 0xFFFFFFFF, 0x80808080, 0x00ABCDEF, 0x7F000000}),
        Cmd16(OP_LOAD_BITMAP, 0, 100),
        Cmd(OP_SELECT_BITMAP, {9}),
        Cmd16(OP_MOVE, -5, 3),
        ColorCmd(0xFF00FF00),
        Cmd16(OP_LINE, 70, 40),
        Cmd16(OP_MOVE, 60, 50),
        Cmd16(OP_RECT, 30, 4),
        Cmd16(OP_MOVE, 20, 30),
        Cmd16(OP_ELLIPSE, 9, 5),
        Cmd(OP_SELECT_BITMAP, {7}),
        Cmd16(OP_MOVE, 78, 59),
        Cmd(OP_BLIT),
        Cmd(0xFF),
        Cmd16(OP_MOVE, 2, 2),
        TextCmd("Hi\nyo"),
        TextCmd(""),
        Cmd16(OP_AUDIO_MASTER, 150, 300),
        ToneCmd(1, WAVE_TRIANGLE, 440),
        ToneCmd(4, WAVE_SAW, 99),
        Cmd(OP_VOLUME, {1, 200}),
        Cmd(OP_VOLUME, {9, 1}),
        Cmd(OP_RESET),
        Cmd16(OP_MOVE, 1, 1),
        Cmd(OP_BLIT),
        Cmd(0x22),
    });
}

// Feeds bytes in the pieces given (their ends, ascending), one pass after each piece.
Snapshot RunInPieces(const Bytes& stream, const std::vector<size_t>& ends)
{
    // Starting fresh before the capture keeps anything printed by the start itself out of the log.
    CommandStreamTest::StartFresh();
    testing::internal::CaptureStdout();
    size_t start = 0;
    // Each piece runs from the previous end up to, not including, its own: ends {4, 10} feed bytes
    // 0 to 3, then 4 to 9. The last end must be the stream's size, or the tail is never fed.
    for (size_t end : ends) {
        AppendCommandBytes(stream.data() + start, end - start);
        InterpretCommands();
        start = end;
    }
    return Take(testing::internal::GetCapturedStdout());
}

}  // namespace

TEST_F(CommandStreamTest, SplittingAStreamAnywhereChangesNothing)
{
    const Bytes stream = RichStream();
    const Snapshot whole = RunInPieces(stream, {stream.size()});
    // The stream really did draw, resize, load and log.
    ASSERT_EQ(whole.state.width, 80);
    // Both loads in the stream go to number 7, the second replacing the first, so one bitmap
    // remains.
    ASSERT_EQ(whole.state.bitmaps.size(), 1u);
    // 3 x 2 pixels of 4 bytes make the 24.
    ASSERT_NE(whole.log.find("Load Bitmap 7 WIDTH 3 HEIGHT 2 SIZE 24"), std::string::npos);
    ASSERT_EQ(whole.state.pending, 0u);

    // Starts at 1 and stops short of the size, so neither piece is ever empty.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        EXPECT_TRUE(RunInPieces(stream, {cut, stream.size()}) == whole) << "cut at " << cut;
    }
    std::vector<size_t> everyByte(stream.size());
    for (size_t i = 0; i < stream.size(); ++i) {
        everyByte[i] = i + 1;
    }
    EXPECT_TRUE(RunInPieces(stream, everyByte) == whole);
}

TEST_F(CommandStreamTest, ASmallBufferBoundRunsTheSameCommands)
{
    // Every command of the rich stream fits in 32 bytes: passes forced by the bound while
    // appending must give what the frame's own passes give.
    const Bytes stream = RichStream();
    const Snapshot whole = RunInPieces(stream, {stream.size()});
    for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
        std::vector<size_t> ends;
        // The last end may pass the stream and is clipped: 20 bytes in pieces of 7 would give 7,
        // 14 and 20.
        for (size_t end = piece; end < stream.size() + piece; end += piece) {
            ends.push_back(std::min(end, stream.size()));
        }
        CommandStreamTest::StartFresh();
        // The longest command in the stream is the 3 x 2 bitmap load, 5 bytes of header and 24 of
        // pixels, so 29 bytes fit under this bound.
        SetCommandBufferBound(32);
        testing::internal::CaptureStdout();
        size_t start = 0;
        for (size_t end : ends) {
            AppendCommandBytes(stream.data() + start, end - start);
            // Checked before InterpretCommands is called, so appending alone has to keep to the
            // bound by running commands when room is short.
            EXPECT_LE(PendingCommandBytes(), 32u);
            start = end;
        }
        // Runs what is still buffered; passes forced while appending need not have reached the end
        // of the stream.
        InterpretCommands();
        EXPECT_TRUE(Take(testing::internal::GetCapturedStdout()) == whole) << "pieces of " << piece;
    }
}

TEST_F(CommandStreamTest, EachCommandWaitsForItsLastByteAndTakesItsLength)
{
    // After each command comes a colour: a wrong length would misread it.
    const std::vector<Bytes> commands = {
        Cmd(OP_RESET),
        Cmd(OP_SELECT_BITMAP, {5}),
        LoadCmd(2, 2, {1, 2, 3, 4}),
        Cmd16(OP_LOAD_BITMAP, 0, 100),
        Cmd(OP_CLEAR),
        Cmd16(OP_RESIZE, 50, 40),
        Cmd(OP_SCALE, {3}),
        ColorCmd(0x12345678),
        Cmd16(OP_MOVE, -5, 0),
        Cmd16(OP_AUDIO_MASTER, 100, 256),
        Cmd16(OP_LINE, 1, 2),
        Cmd16(OP_RECT, 3, 4),
        Cmd16(OP_ELLIPSE, 5, 6),
        Cmd(OP_BLIT),
        TextCmd("abc"),
        TextCmd(""),
        ToneCmd(0, 1, 440),
        Cmd(OP_VOLUME, {0, 50}),
    };
    // A length taken too short would leave parameter bytes to run as commands, and one too long
    // would eat into this colour. Either way drawColor or the pending count comes out wrong.
    const Bytes marker = ColorCmd(0xCAFEF00D);
    for (const Bytes& command : commands) {
        StartFresh();
        testing::internal::CaptureStdout();
        // For one-byte commands such as OP_CLEAR the head is empty, and the first pass has nothing
        // to do.
        const Bytes head(command.begin(), command.end() - 1);
        RunPass(head);
        EXPECT_EQ(PendingCommandBytes(), head.size()) << "opcode " << int(command[0]);
        EXPECT_EQ(FindBitmap(5), nullptr);
        // A resize still missing its last byte must not have reached the host.
        EXPECT_TRUE(FakeHost.resizes.empty());
        const std::string waitingLog = testing::internal::GetCapturedStdout();
        EXPECT_EQ(waitingLog, "") << "opcode " << int(command[0]);

        testing::internal::CaptureStdout();
        // The last byte and the marker arrive in one pass, so the command has to stop exactly
        // where the colour begins.
        RunPass(Cat({Bytes{command.back()}, marker}));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(PendingCommandBytes(), 0u) << "opcode " << int(command[0]);
        EXPECT_EQ(Graphics.drawColor, 0xCAFEF00Du) << "opcode " << int(command[0]);
    }
}

TEST_F(CommandStreamTest, ABitmapArrivesInTheFrameOfItsLastByte)
{
    const Bytes load = LoadCmd(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000});
    testing::internal::CaptureStdout();
    // The load is 21 bytes, 5 of header and 16 of pixels, so this holds back just the last one.
    RunPass(Bytes(load.begin(), load.begin() + 20));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(PendingCommandBytes(), 20u);
    EXPECT_EQ(FindBitmap(0), nullptr);

    testing::internal::CaptureStdout();
    RunPass(Bytes{load.back()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load Bitmap 0 WIDTH 2 HEIGHT 2 SIZE 16");
    ASSERT_NE(FindBitmap(0), nullptr);
    // The store keeps the pixel bytes as they arrived, without the 5 header bytes.
    EXPECT_EQ(FindBitmap(0)->pixels, Bytes(load.begin() + 5, load.end()));
    EXPECT_EQ(PendingCommandBytes(), 0u);
}

TEST_F(CommandStreamTest, CompleteCommandsRunAndAPartialMoveStaysAtTheFront)
{
    // The move is cut after its x of 10. The two commands before it run, but the pen stays put
    // until y is there as well.
    RunPass(Cat({ColorCmd(0xFF000000), Cmd(OP_SCALE, {4}), Bytes{OP_MOVE, 0x0A, 0x00}}));
    EXPECT_EQ(Graphics.drawColor, 0xFF000000u);
    EXPECT_EQ(Graphics.displayScale, 4u);
    EXPECT_EQ(PendingCommandBytes(), 3u);
    EXPECT_EQ(Graphics.penX, 0);

    // Only the missing y, 0x0014 = 20, is sent; the opcode and x come from the bytes kept from the
    // last pass.
    RunPass(Bytes{0x14, 0x00});
    EXPECT_EQ(Graphics.penX, 10);
    EXPECT_EQ(Graphics.penY, 20);
    EXPECT_EQ(PendingCommandBytes(), 0u);
}

TEST_F(CommandStreamTest, AResetDiscardsAPartialCommandForGood)
{
    RunPass(Bytes{OP_MOVE, 0x0A, 0x00});
    RunPass(Bytes{OP_LOAD_BITMAP, 1, 0, 1, 0, 0xAA});
    ResetGraphicsState();
    EXPECT_EQ(PendingCommandBytes(), 0u);

    // The next program's bytes start a fresh command; the old halves never complete.
    RunPass(Cat({ColorCmd(0xFF0000FF), Cmd(OP_BLIT)}));
    EXPECT_EQ(Graphics.penX, 0);
    EXPECT_EQ(Graphics.drawColor, 0xFF0000FFu);
    EXPECT_EQ(FindBitmap(0), nullptr);
    EXPECT_EQ(PendingCommandBytes(), 0u);
}

TEST_F(CommandStreamTest, BytesThatAreNoOpcodeAreSkippedOneAtATime)
{
    // Taken once for all bytes, which relies on StartFresh bringing back this same picture each
    // time.
    const std::vector<uint32_t> before = FramePixels();
    for (int byte = 0; byte < 256; ++byte) {
        // This list is kept by hand: a new opcode has to be added here, or its byte is tested as
        // an unknown one.
        const bool opcode = (byte >= 0x03 && byte <= 0x0B) || (byte >= 0x10 && byte <= 0x14) || byte == 0x20 ||
                            byte == 0x21 || (byte >= 0x30 && byte <= 0x33);
        if (opcode) {
            continue;
        }
        StartFresh();
        // Had the unknown byte taken even one more with it, the move's opcode would be lost and
        // the pen would stay at 0.
        RunPass(Cat({Bytes{uint8_t(byte)}, Cmd16(OP_MOVE, 7, -3)}));
        EXPECT_EQ(Graphics.penX, 7) << "byte " << byte;
        EXPECT_EQ(Graphics.penY, -3) << "byte " << byte;
        EXPECT_EQ(PendingCommandBytes(), 0u) << "byte " << byte;
        EXPECT_EQ(Graphics.drawColor, 0xFFFFFFFFu) << "byte " << byte;
        EXPECT_EQ(FramePixels(), before) << "byte " << byte;
    }
}

TEST_F(CommandStreamTest, ResetGraphicsStateRestoresEverythingItOwns)
{
    const std::vector<uint32_t> pixel = {0xFF336699};
    testing::internal::CaptureStdout();
    RunPass(Cat({Cmd16(OP_MOVE, -5, 7), ColorCmd(0xFF000000), Cmd(OP_SCALE, {3}), Cmd(OP_SELECT_BITMAP, {2}),
                 LoadCmd(1, 1, pixel), Cmd16(OP_AUDIO_MASTER, 33, 512), ToneCmd(2, WAVE_NOISE, 1000),
                 Cmd(OP_VOLUME, {2, 7}), Cmd16(OP_RESIZE, 20, 10), Cmd(OP_CLEAR), Bytes{OP_TEXT, 0}}));
    testing::internal::GetCapturedStdout();
    // Set directly, since none of the commands sent above sets a phase; without this the check for
    // 0 below would prove nothing.
    Channels[2].phase.store(0.5f);
    // Copied after the resize and the clear, so the comparison below covers the 20 x 10 picture
    // the commands left.
    const std::vector<uint32_t> pixels = FramePixels();

    ResetGraphicsState();

    ExpectResetFields();
    // All channels are checked, though the commands changed only channel 2.
    for (const PsgChannel& channel : Channels) {
        EXPECT_EQ(channel.waveform.load(), WAVE_SILENT);
        EXPECT_EQ(channel.frequency.load(), 0);
        EXPECT_EQ(channel.volume.load(), 100);
        EXPECT_EQ(channel.phase.load(), 0.0f);
    }
    EXPECT_EQ(PendingCommandBytes(), 0u);
    // Not its business: the store, the framebuffer and the window size.
    ASSERT_NE(FindBitmap(2), nullptr);
    EXPECT_EQ(Frame.width, 20);
    EXPECT_EQ(FramePixels(), pixels);
}

TEST_F(CommandStreamTest, OpResetLeavesSoundBitmapsAndPictureAlone)
{
    testing::internal::CaptureStdout();
    RunPass(Cat({ToneCmd(0, WAVE_SQUARE, 440), Cmd(OP_VOLUME, {0, 80}), Cmd(OP_SELECT_BITMAP, {1}),
                 LoadCmd(1, 1, {0xFF000000}), ColorCmd(0xFF0000FF), Cmd(OP_CLEAR), Cmd16(OP_MOVE, 3, 4),
                 Cmd(OP_SCALE, {5}), Cmd16(OP_AUDIO_MASTER, 1, 2)}));
    testing::internal::GetCapturedStdout();
    RunPass(Cmd(OP_RESET));

    // The master volume of 1 and pitch of 2 go back to 100 and 256, since they belong to the
    // graphics fields. The settings of each channel don't, which is where OP_RESET differs from
    // ResetGraphicsState.
    ExpectResetFields();
    EXPECT_EQ(Channels[0].waveform.load(), WAVE_SQUARE);
    EXPECT_EQ(Channels[0].frequency.load(), 440);
    EXPECT_EQ(Channels[0].volume.load(), 80);
    EXPECT_NE(FindBitmap(1), nullptr);
    // The clear's colour stays on screen even though drawColor is white again; a reset changes
    // only what is drawn later.
    EXPECT_EQ(PixelAt(10, 10), 0xFF0000FFu);
}

TEST_F(CommandStreamTest, ScaleZeroMeansOne)
{
    const std::pair<uint8_t, uint32_t> cases[] = {{0, 1}, {1, 1}, {3, 3}, {255, 255}};
    for (const auto& [byte, scale] : cases) {
        // 77 is the answer to none of the cases, so a command that left the scale alone would
        // fail.
        Graphics.displayScale = 77;
        RunPass(Cmd(OP_SCALE, {byte}));
        EXPECT_EQ(Graphics.displayScale, scale) << "byte " << int(byte);
    }
}

TEST_F(CommandStreamTest, FieldsAreLittleEndianAndCoordinatesSigned)
{
    // 0xFFFB is -5 as a signed 16-bit value, and 0x8000 is -32768, the lowest one.
    RunPass(Bytes{OP_MOVE, 0xFB, 0xFF, 0x00, 0x80});
    EXPECT_EQ(Graphics.penX, -5);
    EXPECT_EQ(Graphics.penY, -32768);
    // The audio fields are unsigned, so 0xFFFF reads as 65535 and not -1. The colour's first byte
    // is its lowest, giving 0x04030201.
    RunPass(Bytes{OP_AUDIO_MASTER, 0x34, 0x12, 0xFF, 0xFF, OP_COLOR, 0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(Graphics.masterVolume.load(), 0x1234);
    EXPECT_EQ(Graphics.pitch.load(), 0xFFFF);
    EXPECT_EQ(Graphics.drawColor, 0x04030201u);
}

TEST_F(CommandStreamTest, AResizeInThePassIsFollowedByTheCommandsAfterIt)
{
    RunPass(Cat({Cmd16(OP_RESIZE, 30, 20), ColorCmd(0xFF00FF00), Cmd(OP_CLEAR)}));
    ASSERT_EQ(FakeHost.resizes.size(), 1u);
    // The host is told the size once, as width then height.
    EXPECT_EQ(FakeHost.resizes[0], std::make_pair(uint16_t(30), uint16_t(20)));
    ASSERT_EQ(Frame.width, 30);
    ASSERT_EQ(Frame.height, 20);
    // The clear ran in the same pass as the resize, so all 30 * 20 = 600 pixels of the new frame
    // must have the colour.
    for (uint32_t pixel : FramePixels()) {
        ASSERT_EQ(pixel, 0xFF00FF00u);
    }
}

TEST_F(CommandStreamTest, SoundCommandsReachOnlyChannelsZeroToThree)
{
    struct Case {
        Bytes command;
        std::string log;
    };
    // Commands for a channel above 3 are still read and logged with the number they gave; they
    // just change nothing.
    const Case ignored[] = {
        {ToneCmd(4, WAVE_SQUARE, 440), "Channel 4 WAVEFORM 1 FREQ 440\n"},
        {ToneCmd(7, WAVE_NOISE, 65535), "Channel 7 WAVEFORM 4 FREQ 65535\n"},
        {ToneCmd(255, 9, 1), "Channel 255 WAVEFORM 9 FREQ 1\n"},
        {Cmd(OP_VOLUME, {4, 50}), "CHANNE 4 VOLUME 50\n"},
        {Cmd(OP_VOLUME, {200, 255}), "CHANNE 200 VOLUME 255\n"},
    };
    for (const Case& c : ignored) {
        StartFresh();
        testing::internal::CaptureStdout();
        RunPass(c.command);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        // Looking at every channel also catches a number folded into range, such as 7 & 3 = 3.
        for (const PsgChannel& channel : Channels) {
            EXPECT_EQ(channel.waveform.load(), WAVE_SILENT) << c.log;
            EXPECT_EQ(channel.frequency.load(), 0) << c.log;
            EXPECT_EQ(channel.volume.load(), 100) << c.log;
        }
    }

    // 0.25 is exact in a float, so comparing for equality below is sound.
    Channels[3].phase.store(0.25f);
    testing::internal::CaptureStdout();
    // The volume comes before the tone to show that the tone doesn't put it back to 100. Waveform
    // 200 is stored as given.
    RunPass(Cat({Cmd(OP_VOLUME, {3, 255}), ToneCmd(3, 200, 12345), Cmd(OP_VOLUME, {1, 0})}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CHANNE 3 VOLUME 255\nChannel 3 WAVEFORM 200 FREQ 12345\nCHANNE 1 VOLUME 0\n");
    EXPECT_EQ(Channels[3].waveform.load(), 200);
    EXPECT_EQ(Channels[3].frequency.load(), 12345);
    EXPECT_EQ(Channels[3].volume.load(), 255);   // a tone keeps the volume ...
    EXPECT_EQ(Channels[3].phase.load(), 0.25f);  // ... and the phase
    EXPECT_EQ(Channels[1].volume.load(), 0);
    // Setting a volume does not start a channel.
    EXPECT_EQ(Channels[1].waveform.load(), WAVE_SILENT);
}

TEST_F(CommandStreamTest, LogLinesFollowEachOtherWithoutBreaks)
{
    testing::internal::CaptureStdout();
    RunPass(Cat({Cmd(OP_SELECT_BITMAP, {3}), LoadCmd(1, 2, {5, 6}), Cmd16(OP_LOAD_BITMAP, 0, 100),
                 ToneCmd(1, WAVE_TRIANGLE, 440), Cmd(OP_VOLUME, {1, 50})}));
    // Load lines end without a line break while tone and volume lines have one, so the expected
    // text runs the two loads and the first tone together.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Load Bitmap 3 WIDTH 1 HEIGHT 2 SIZE 8Load Bitmap 3 WIDTH 0 HEIGHT 100 SIZE 0"
              "Channel 1 WAVEFORM 2 FREQ 440\nCHANNE 1 VOLUME 50\n");
    ASSERT_NE(FindBitmap(3), nullptr);
    // The zero-width load replaced the 1 x 2 bitmap: it keeps its height of 100 but has no pixels.
    EXPECT_EQ(FindBitmap(3)->height, 100);
    EXPECT_TRUE(FindBitmap(3)->pixels.empty());
}

TEST_F(CommandStreamTest, ABitmapLargerThanTheBoundIsDroppedAsItArrives)
{
    // 8193 x 8192 x 4 pixel bytes: just over the real bound. Fed in 64 KiB writes, none kept.
    const uint16_t width = 8193;
    const uint16_t height = 8192;
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    // Adds the 5 header bytes. If the bound is ever raised past this size, the test stops here
    // instead of testing a command that fits.
    ASSERT_GT(pixelBytes + 5, kCommandBufferBound);

    testing::internal::CaptureStdout();
    // Puts a small bitmap under number 0, the one the oversized load is aimed at, to show below
    // that a dropped load leaves the old one in place.
    RunPass(LoadCmd(1, 1, {0xFF123456}));
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    RunPass(Cat({Cmd(OP_SCALE, {2}), Cmd16(OP_LOAD_BITMAP, width, height)}));
    const Bytes chunk(64 << 10, 0xEE);
    size_t largest = 0;
    // Sends 4096 full chunks, 268435456 bytes, which leaves 32768 pixel bytes for the write after
    // the loop.
    for (uint64_t sent = 0; sent + chunk.size() <= pixelBytes; sent += chunk.size()) {
        RunPass(chunk);
        largest = std::max(largest, PendingCommandBytes());
    }
    // The last pixel bytes and the next commands share one write.
    const size_t tail = size_t(pixelBytes % chunk.size());
    RunPass(Cat({Bytes(tail, 0xEE), ColorCmd(0xFF00FF00), Cmd(OP_CLEAR), Cmd(OP_SCALE, {3})}));
    const std::string log = testing::internal::GetCapturedStdout();

    // Not even the header was still held after a chunk.
    EXPECT_EQ(largest, 0u);
    EXPECT_EQ(PendingCommandBytes(), 0u);
    // The scale was 2 before the load, so 3 shows that the commands sharing the last write with
    // pixel bytes were run.
    EXPECT_EQ(Graphics.displayScale, 3u);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
    ASSERT_NE(FindBitmap(0), nullptr);
    EXPECT_EQ(FindBitmap(0)->width, 1);
    // The count is the whole command: 8193 * 8192 * 4 = 268468224 pixel bytes and 5 of header. It
    // is logged once, not for each write.
    EXPECT_EQ(log, "Command 0x05 of 268468229 bytes dropped: longer than the command buffer bound\n");
}

TEST_F(CommandStreamTest, TheBoundKeepsACommandOfExactlyItsSize)
{
    // A 4 x 4 bitmap is 69 bytes. The stream after it must stay in step however it arrives.
    std::vector<uint32_t> pixels(16, 0xFF00FFFF);
    const Bytes stream = Cat({Cmd(OP_SELECT_BITMAP, {1}), LoadCmd(4, 4, pixels), Cmd16(OP_MOVE, 9, 8), Cmd(OP_BLIT)});
    struct Case {
        size_t bound;
        bool kept;
    };
    // 5 header bytes and 4 * 4 * 4 = 64 of pixels make 69, so the first bound just fits the load
    // and the second is one byte short.
    for (const Case& c : {Case{69, true}, Case{68, false}}) {
        // Pieces of 1 and 3 split the load's header, 30 ends among its pixels, and the full size
        // puts all 77 bytes, more than either bound, into one write.
        for (size_t piece : {size_t(1), size_t(3), size_t(30), stream.size()}) {
            StartFresh();
            SetCommandBufferBound(c.bound);
            testing::internal::CaptureStdout();
            for (size_t start = 0; start < stream.size(); start += piece) {
                RunPass(Bytes(stream.begin() + start, stream.begin() + std::min(start + piece, stream.size())));
                EXPECT_LE(PendingCommandBytes(), c.bound);
            }
            const std::string log = testing::internal::GetCapturedStdout();
            const std::string where = "bound " + std::to_string(c.bound) + " pieces " + std::to_string(piece);
            EXPECT_EQ(FindBitmap(1) != nullptr, c.kept) << where;
            // The blit puts the bitmap's corner at the pen, (9, 8). When the load was dropped,
            // number 1 has no bitmap and the pixel stays blank.
            EXPECT_EQ(PixelAt(9, 8), c.kept ? 0xFF00FFFFu : 0u) << where;
            // The move follows the load directly, so it is the first to go wrong if too many or
            // too few bytes were dropped.
            EXPECT_EQ(Graphics.penX, 9) << where;
            EXPECT_EQ(PendingCommandBytes(), 0u) << where;
            EXPECT_EQ(log.find("dropped") != std::string::npos, !c.kept) << where;
        }
    }
}

TEST_F(CommandStreamTest, AResetEndsADiscardInProgress)
{
    SetCommandBufferBound(64);
    testing::internal::CaptureStdout();
    // The load needs 5 + 100 * 100 * 4 = 40005 bytes, far over 64. After these 10 pixel bytes,
    // 39990 are still to be dropped when the reset comes.
    RunPass(Cat({Cmd16(OP_LOAD_BITMAP, 100, 100), Bytes(10, 0)}));
    testing::internal::GetCapturedStdout();
    ResetGraphicsState();
    // Without the reset these bytes would be swallowed as pixels.
    RunPass(ColorCmd(0xFF0000FF));
    EXPECT_EQ(Graphics.drawColor, 0xFF0000FFu);
}
