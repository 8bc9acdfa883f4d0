// qvrender as a user runs it: streams in, PNG and WAV files out, read back and compared with
// the same drawing done in this process and with sound values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "raster/font.h"
#include "raster/framebuffer.h"
#include "raster/raster.h"
#include "qvrender_run.h"
#include "stream/bitmap_store.h"
#include "stream/graphics_state.h"

namespace fs = std::filesystem;

namespace {

// What a window of Frame's size shows at display scale s: the top-left (w/s) x (h/s) pixels
// stretched over the whole area by nearest-neighbour replication, alpha dropped.
Picture Presented(uint32_t scale)
{
    // A plain-arithmetic model of what qvrender should write, read from this process's Frame.
    // DrawSceneHere must have filled Frame first, and scale must not be 0, because it is a divisor
    // here.
    Picture picture{Frame.width, Frame.height, {}};
    // Integer division drops the remainder: 80 x 60 at scale 3 shows 26 x 20 source pixels, not
    // 26.67 x 20.
    const int sw = Frame.width / int(scale);
    const int sh = Frame.height / int(scale);
    for (int y = 0; y < Frame.height; ++y) {
        for (int x = 0; x < Frame.width; ++x) {
            uint32_t pixel = 0;
            // A scale larger than a side makes that side 0. At scale 61, 80 x 60 gives 1 x 0, and
            // the picture stays 0 throughout at its full size.
            if (sw > 0 && sh > 0) {
                // Rows are Frame.width apart whatever the scale, so only the coordinates are
                // scaled. At scale 3 and width 80, x = 15 reads column 15 * 26 / 80 = 4 and x = 16
                // reads column 5.
                pixel = Frame.pixels[(y * sh / Frame.height) * Frame.width + x * sw / Frame.width];
            }
            picture.rgb.push_back(pixel & 0xFFFFFF);
        }
    }
    return picture;
}

// ASSERT in a helper leaves the helper only, so the calling test goes on after a mismatch. It also
// stops at the first differing pixel, which keeps one wrong picture from printing thousands of
// failures.
void ExpectSamePicture(const Picture& actual, const Picture& expected)
{
    // The sizes are compared first because the pixel loop indexes both pictures with one index.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    for (size_t i = 0; i < expected.rgb.size(); ++i) {
        ASSERT_EQ(actual.rgb[i], expected.rgb[i])
            << "at (" << i % size_t(expected.width) << ", " << i / size_t(expected.width) << ")";
    }
}

// No bounds check: x and y must lie inside the picture. The result has no alpha, so compare it
// with 0x00RRGGBB values.
uint32_t At(const Picture& picture, int x, int y)
{
    return picture.rgb[size_t(y) * size_t(picture.width) + size_t(x)];
}

// Each pixel is four bytes in the order blue, green, red, alpha, so 00 00 FF FF is the word
// 0xFFFF0000. The differing alphas show that a blit copies the colour whatever its alpha: the blue
// pixel with alpha 0 must still appear.
const uint8_t kBitmap[2 * 2 * 4] = {
    0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80,  // red, green (half alpha)
    0xFF, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0xFF,  // blue (alpha 0), 0x332211
};

// A scene that uses every drawing command; its first command asks for an 80 x 60 window.
Bytes Scene()
{
    // Both line commands start at (2, 40): a line leaves the pen where it was, which is why
    // DrawSceneHere repeats that start point. The text does move the pen, and the last rectangle
    // depends on it. Any change to this list needs the same change in DrawSceneHere.
    return Cat({
        Cmd(0x01),
        Cmd16(0x07, 80, 60),
        ColorCmd(0x00302010),  // alpha 0 must still show as the colour
        Cmd(0x06),
        ColorCmd(0xFFFF0000),
        Cmd16(0x0A, 5, 5),
        Cmd16(0x11, 10, 6),
        ColorCmd(0xFF00FF00),
        Cmd16(0x0A, 2, 40),
        Cmd16(0x10, 70, 50),
        Cmd16(0x10, -5, 10),
        ColorCmd(0xFF0000FF),
        Cmd16(0x0A, 40, 20),
        Cmd16(0x12, 12, 7),
        Cmd(0x0C),  // not an opcode: skipped
        Cmd(0x04, {3}),
        Cmd16(0x05, 2, 2),
        Bytes(std::begin(kBitmap), std::end(kBitmap)),
        Cmd16(0x0A, 60, 2),
        Cmd(0x13),
        ColorCmd(0xFFFFFFFF),
        Cmd16(0x0A, 3, 14),
        TextCmd("Hi\nA?"),
        Cmd16(0x11, 4, 4),  // at the pen the text left behind
    });
}

// The same scene drawn by direct calls, in this process.
void DrawSceneHere()
{
    // The size is the one the scene asks for with its own resize command, not the 64x48 given on
    // the command line.
    ASSERT_EQ(CreateHeapFramebuffer(80, 60), 0);
    ResetGraphicsFields();
    FillFramebuffer(0x00302010);
    FillRectangle(5, 5, 10, 6, 0xFFFF0000);
    DrawLine(2, 40, 70, 50, 0xFF00FF00);
    DrawLine(2, 40, -5, 10, 0xFF00FF00);
    FillEllipse(40, 20, 12, 7, 0xFF0000FF);
    StoreBitmap(3, 2, 2, kBitmap);
    BlitBitmap(3, 60, 2);
    // The blit has already copied the pixels into Frame, so emptying the store does not change the
    // drawing.
    ClearBitmapStore();
    // DrawString takes no colour or position; it works from these fields and moves the pen on, so
    // they must be set before the call and read again after it.
    Graphics.drawColor = 0xFFFFFFFF;
    Graphics.penX = 3;
    Graphics.penY = 14;
    DrawString(reinterpret_cast<const uint8_t*>("Hi\nA?"), 5);
    // Uses the pen as DrawString left it. A wrong advance or line break in qvrender would put this
    // square somewhere else.
    FillRectangle(Graphics.penX, Graphics.penY, 4, 4, 0xFFFFFFFF);
}

// Tests share fixed file names in the working folder, so two of them running there at once would
// overwrite each other's files.
class QvrenderTest : public ::testing::Test {
protected:
    // Removes what an earlier test wrote, so a run that produces no output cannot pass on an old
    // picture or sound. Removing a name that does not exist is no error.
    void SetUp() override
    {
        for (const char* name : {"out.png", "out.wav", "stdout.txt", "stderr.txt"}) {
            fs::remove(name);
        }
    }
};

// Two checks back each other up: the whole picture against the drawing done here, and a few spots
// worked out by hand. The first alone would miss a mistake in drawing code that both sides share.
TEST_F(QvrenderTest, DrawsTheSceneAsTheWindowShowsItAtEachScale)
{
    // Colours are 0x00RRGGBB, as in Picture. The spots sit on both sides of an edge where
    // possible: the 10 x 6 rectangle at (5, 5) ends at (14, 10), so (15, 10) is background.
    struct Spot {
        int x;
        int y;
        uint32_t rgb;
    };
    // Pixels worked out by hand, so the drawing done here is known to be the intended one.
    const std::vector<Spot> unscaled = {
        {0, 0, 0x302010},   {5, 5, 0xFF0000},   {14, 10, 0xFF0000}, {15, 10, 0x302010},
        {70, 50, 0x00FF00}, {40, 20, 0x0000FF}, {52, 20, 0x0000FF}, {53, 20, 0x302010},
        {60, 2, 0xFF0000},  {61, 2, 0x00FF00},  {60, 3, 0x0000FF},  {61, 3, 0x332211},
    };
    struct Case {
        uint8_t scale;  // 0 sends no OP_SCALE
        std::vector<Spot> spots;
    };
    // At scale 2, (29, 21) shows source pixel (14, 10), the rectangle's last, and (30, 21) shows
    // (15, 10), just outside. At scale 3, (16, 15) shows (5, 5), its first pixel, while one step
    // left or up still shows column or row 4.
    const Case cases[] = {
        {0, unscaled},
        {1, unscaled},
        {2, {{10, 10, 0xFF0000}, {29, 21, 0xFF0000}, {30, 21, 0x302010}}},
        {3, {{16, 15, 0xFF0000}, {15, 15, 0x302010}, {16, 14, 0x302010}}},  // 26 x 20 shown
        // 80/61 by 60/61 pixels: an empty region, nothing is presented.
        {61, {{0, 0, 0}, {40, 30, 0}, {79, 59, 0}}},
    };
    // Needed once, before the loop: the scale changes only how Frame is shown, and Presented reads
    // the same Frame for each case.
    DrawSceneHere();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scale));
        Bytes stream = Scene();
        // The scale comes after all the drawing and still applies to the whole picture, since it
        // takes effect when the picture is presented and not while commands draw.
        if (c.scale != 0) {
            stream.insert(stream.end(), {0x08, c.scale});
        }
        WriteFile("scene.bin", stream);
        // The starting size differs from the scene's 80 x 60, so the picture has the right size
        // only if the resize command was carried out.
        const Outcome run = Qvrender("-s 64x48 scene.bin out.png");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // SIZE is 2 * 2 * 4 = 16 bytes. This log line has no newline at its end, unlike the
        // channel lines in the sound test.
        EXPECT_EQ(run.out, "Load Bitmap 3 WIDTH 2 HEIGHT 2 SIZE 16");
        const Picture picture = ReadPng("out.png");
        // Without a scale command the display scale is 1; passing 0 on would divide by zero in
        // Presented.
        ExpectSamePicture(picture, Presented(c.scale == 0 ? 1 : c.scale));
        for (const Spot& spot : c.spots) {
            EXPECT_EQ(At(picture, spot.x, spot.y), spot.rgb) << spot.x << ", " << spot.y;
        }
    }
}

TEST_F(QvrenderTest, ResizeRecreatesTheFramebufferWithinItsBound)
{
    struct Case {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    };
    // Each side is bounded on its own: 65535, the largest 16-bit value, comes down to
    // kMaxFramebufferSide while the height of 2 stays. A zero side cancels the whole resize, so
    // the height of 10 is not taken either.
    const Case cases[] = {
        {20, 10, 20, 10},
        {0, 10, 64, 48},  // a side of 0 keeps the framebuffer
        {65535, 2, kMaxFramebufferSide, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The clear comes after the resize, so each pixel of the recreated framebuffer must carry
        // the colour.
        const Bytes stream = Cat({Cmd16(0x07, c.width, c.height), ColorCmd(0xFF123456), Cmd(0x06)});
        WriteFile("resize.bin", stream);
        const Outcome run = Qvrender("-s 64x48 resize.bin out.png");
        ASSERT_EQ(run.status, 0) << run.err;
        const Picture picture = ReadPng("out.png");
        EXPECT_EQ(picture.width, c.expectedWidth);
        EXPECT_EQ(picture.height, c.expectedHeight);
        // The expected vector takes its length from the picture itself; the two size checks above
        // are what pin the dimensions.
        EXPECT_EQ(picture.rgb, std::vector<uint32_t>(picture.rgb.size(), 0x123456u));
    }
}

// An empty stream is a valid one: the run succeeds and writes the untouched framebuffer, all
// pixels 0.
TEST_F(QvrenderTest, DefaultsToABlank800By400Framebuffer)
{
    WriteFile("empty.bin", {});
    const Outcome run = Qvrender("empty.bin out.png");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = ReadPng("out.png");
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 400);
    EXPECT_EQ(picture.rgb, std::vector<uint32_t>(800 * 400, 0u));
}

TEST_F(QvrenderTest, AnIncompleteLastCommandIsDiscarded)
{
    struct Case {
        const char* what;
        Bytes tail;
    };
    // Each tail stops one or more bytes short. The 1 x 1 load, for example, has its opcode, two
    // 16-bit sides and three of its four pixel bytes.
    const Case cases[] = {
        {"rect without its last byte", {0x11, 5, 0, 5}},
        {"move without its last byte, then nothing", {0x0A, 0, 0, 0}},
        {"load header cut", {0x04, 9, 0x05, 1}},
        {"load without its last pixel byte", {0x05, 1, 0, 1, 0, 0, 0, 0xFF}},
        {"text without its last byte", {0x14, 0, 0, 2, 0, 'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Green is painted by complete commands and red is only selected. A cut rectangle or text
        // drawn anyway would therefore leave red pixels on the green.
        const Bytes stream = Cat({ColorCmd(0xFF00FF00), Cmd(0x06), ColorCmd(0xFFFF0000), c.tail});
        WriteFile("cut.bin", stream);
        const Outcome run = Qvrender("-s 16x24 cut.bin out.png");
        ASSERT_EQ(run.status, 0) << run.err;
        // A load is logged when it is carried out, so empty output shows that the cut load was
        // not.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadPng("out.png").rgb, std::vector<uint32_t>(16 * 24, 0x00FF00u));
    }
}

// Frames change nothing in the picture after the last command, also when the last one never
// got its end.
TEST_F(QvrenderTest, SynchronizedFramesGiveThePictureAfterTheLastCommand)
{
    const Bytes green = Cat({ColorCmd(0xFF00FF00), Cmd(0x06)});
    const Bytes red = Cat({ColorCmd(0xFFFF0000), Cmd(0x06)});
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t rgb;
    };
    // The second case ends inside an open frame and must still show its red. The third starts with
    // an end that has no begin, then begins again inside an open frame; what counts is the last
    // clear, green.
    const Case cases[] = {
        {"whole frame", Cat({Cmd(0x30), green, Cmd(0x31)}), 0x00FF00},
        {"end never came", Cat({Cmd(0x30), green, Cmd(0x31), Cmd(0x30), red}), 0xFF0000},
        {"nested begin and a lone end", Cat({Cmd(0x31), Cmd(0x30), red, Cmd(0x30), green}), 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("frames.bin", c.stream);
        const Outcome run = Qvrender("-s 4x3 frames.bin out.png");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadPng("out.png").rgb, std::vector<uint32_t>(12, c.rgb));
    }
}

TEST_F(QvrenderTest, ReadsTheStreamFromStandardInputAsBinary)
{
    // 0D 0A and 1A inside the colour: a text-mode read would change or end the stream.
    const Bytes stream = Cat(
        {Cmd(0x01), ColorCmd(0xFF1A0A0D), Cmd(0x06), Cmd16(0x0A, 1, 1), ColorCmd(0xFF0D0A1A), Cmd16(0x11, 2, 1)});
    WriteFile("stdin.bin", stream);
    // The input name "-" selects standard input, and the second argument names the file that is
    // fed to it.
    const Outcome run = Qvrender("-s 4x3 - out.png", "stdin.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    // The clear fills all 12 pixels; the 2 x 1 rectangle at (1, 1) then covers the two middle
    // pixels of the second row.
    const std::vector<uint32_t> expected = {
        0x1A0A0D, 0x1A0A0D, 0x1A0A0D, 0x1A0A0D,  //
        0x1A0A0D, 0x0D0A1A, 0x0D0A1A, 0x1A0A0D,  //
        0x1A0A0D, 0x1A0A0D, 0x1A0A0D, 0x1A0A0D,
    };
    EXPECT_EQ(ReadPng("out.png").rgb, expected);
}

TEST_F(QvrenderTest, ReplacesAnExistingOutput)
{
    // SetUp has removed out.png, so the test plants its own. The old content is no PNG and much
    // longer than a 3 x 2 picture needs.
    WriteFile("out.png", Bytes(100000, 'x'));
    WriteFile("blue.bin", Cat({ColorCmd(0xFF0000FF), Cmd(0x06)}));
    ASSERT_EQ(Qvrender("-s 3x2 blue.bin out.png").status, 0);
    EXPECT_EQ(ReadPng("out.png").rgb, std::vector<uint32_t>(6, 0x0000FFu));
}

// Samples of a 16-bit mono 44100 Hz WAV, after checking its header byte by byte.
std::vector<int16_t> ReadWav(const std::string& path, uint32_t frames)
{
    const Bytes bytes = ReadFile(path);
    // One channel of 16-bit samples takes two bytes per frame.
    const uint32_t data = frames * 2;
    // Numbers are little-endian: 44 AC is 44100 and 88 58 01 is 88200, the bytes per second. For
    // 441 frames data is 882, so the size after RIFF is 918, written 96 03 00 00.
    const Bytes header = {
        'R',
        'I',
        'F',
        'F',
        uint8_t(36 + data),
        uint8_t((36 + data) >> 8),
        uint8_t((36 + data) >> 16),
        uint8_t((36 + data) >> 24),
        'W',
        'A',
        'V',
        'E',
        'f',
        'm',
        't',
        ' ',
        16,
        0,
        0,
        0,
        1,
        0,
        1,
        0,
        0x44,
        0xAC,
        0,
        0,
        0x88,
        0x58,
        0x01,
        0,
        2,
        0,
        16,
        0,
        'd',
        'a',
        't',
        'a',
        uint8_t(data),
        uint8_t(data >> 8),
        uint8_t(data >> 16),
        uint8_t(data >> 24),
    };
    std::vector<int16_t> samples;
    EXPECT_EQ(bytes.size(), 44 + size_t(data));
    // ASSERT cannot be used in a function that returns a value. Returning here keeps the header
    // slice below from reaching past the end of a short file.
    if (bytes.size() != 44 + size_t(data)) {
        return samples;
    }
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), header);
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first. C0 E0 gives 0xE0C0, which the cast to int16_t turns into
        // -8000.
        samples.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    }
    return samples;
}

// 441 Hz at 44100 samples a second is a period of 100 samples: 0 to 49 at level, 50 to 99 at
// -level, then level again from 100. The wave starts on its high half.
std::vector<int16_t> Square441(uint32_t frames, int16_t level)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        samples.push_back((i / 50) % 2 == 0 ? level : int16_t(-level));
    }
    return samples;
}

// White noise as the generator makes it from seed, one value per sample, at volume 100.
std::vector<int16_t> Noise(uint32_t seed, uint32_t frames)
{
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        // The seed advances before the first sample is taken, and the unsigned product wraps
        // modulo 2^32 by design of the recurrence.
        seed = seed * 214013u + 2531011u;
        // Fifteen bits of the seed become a value from 0 to 1. From seed 67 the first step gives
        // 16869882, whose upper bits are 257, so q is about 0.00784.
        const float q = float((seed >> 16) & 0x7FFF) / 32767.0f;
        // Maps 0..1 to -8000..8000 and cuts towards zero: 257 gives -7874. The samples are
        // compared exactly, so keep the arithmetic in float and in this order.
        samples.push_back(int16_t(((q + q) - 1.0f) * 8000.0f));
    }
    return samples;
}

TEST_F(QvrenderTest, WritesTheSoundLeftPlayingSampleBySample)
{
    // The frequency is little-endian: B9 01 is 0x01B9 = 441.
    const Bytes square = {0x01, 0x20, 0, 1, 0xB9, 0x01};  // channel 0, square, 441 Hz
    // The volume command follows the note, yet the expected samples are loud from the first one:
    // sound is rendered after the whole stream has been read.
    const Bytes louder = Cat({square, Cmd16(0x0B, 200, 256)});
    const Bytes noise = {0x20, 2, 4, 1, 0};  // channel 2, noise, 1 Hz
    // Empty samples mean that only the number of frames is checked, as in the one-second case.
    struct Case {
        const char* what;
        Bytes stream;
        std::string options;
        uint32_t frames;
        std::vector<int16_t> samples;
        std::string log;
    };
    // Frames are seconds times 44100: 0.01 gives 441, and 0.005 gives 220.5, which becomes 221.
    // Master 200 doubles the level from 8000 to 16000. With -t 0 the WAV is its 44-byte header
    // alone.
    const Case cases[] = {
        {"square", square, "-t 0.01", 441, Square441(441, 8000), "Channel 0 WAVEFORM 1 FREQ 441\n"},
        {"master 200", louder, "-t 0.02", 882, Square441(882, 16000), "Channel 0 WAVEFORM 1 FREQ 441\n"},
        {"one second by default", square, "", 44100, {}, "Channel 0 WAVEFORM 1 FREQ 441\n"},
        {"noise from the default seed", noise, "-t 0.005", 221, Noise(67, 221), "Channel 2 WAVEFORM 4 FREQ 1\n"},
        {"noise from a chosen seed", noise, "-t 0.005 --seed 4000000000", 221, Noise(4000000000u, 221),
         "Channel 2 WAVEFORM 4 FREQ 1\n"},
        {"silence", {}, "-t 0", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("sound.bin", c.stream);
        const Outcome run = Qvrender("-s 2x2 -a out.wav " + c.options + " sound.bin out.png");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.log);
        const std::vector<int16_t> samples = ReadWav("out.wav", c.frames);
        if (!c.samples.empty()) {
            EXPECT_EQ(samples, c.samples);
        } else {
            EXPECT_EQ(samples.size(), size_t(c.frames));
        }
        // Asking for sound does not replace the picture; both files are written.
        EXPECT_TRUE(fs::exists("out.png"));
    }
}

TEST_F(QvrenderTest, RefusesBadRequestsAndLeavesNoFileBehind)
{
    // The stream itself is valid, so where it is named the refusal comes from the other arguments.
    WriteFile("good.bin", {0x01, 0x06});
    // A folder exists under the input's name but holds no stream to read; this differs from the
    // missing.bin case, where nothing exists.
    fs::create_directories("folder.bin");
    struct Case {
        std::string arguments;
    };
    // Several values sit just past a limit: 4294967296 is 2^32, one more than a 32-bit seed can
    // hold, and 16385 is a refused side. Others parse only in part, such as 1s and 0x10, and must
    // not be taken for their leading number.
    const Case cases[] = {
        {""},
        {"good.bin bad/out.png -a"},
        {"good.bin"},
        {"good.bin bad/out.png bad/extra"},
        {"-x good.bin bad/out.png"},
        {"-s good.bin bad/out.png"},
        {"-s 0x10 good.bin bad/out.png"},
        {"-s 10 good.bin bad/out.png"},
        {"-s 16385x10 good.bin bad/out.png"},
        {"-s 10x-5 good.bin bad/out.png"},
        {"-t -1 -a bad/out.wav good.bin bad/out.png"},
        {"-t 1e9 -a bad/out.wav good.bin bad/out.png"},
        {"-t inf -a bad/out.wav good.bin bad/out.png"},
        {"-t 1s -a bad/out.wav good.bin bad/out.png"},
        {"--seed -1 good.bin bad/out.png"},
        {"--seed 4294967296 good.bin bad/out.png"},
        {"missing.bin bad/out.png"},
        {"folder.bin bad/out.png"},
        {"good.bin bad/missing/out.png"},
        // The picture could be written, the sound cannot: neither is touched.
        {"-a bad/missing/out.wav good.bin bad/out.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        FreshFolder("bad");
        // The folder is rebuilt and the old output planted for each case, so damage done in one
        // case cannot hide or cause a failure in the next.
        WriteFile("bad/out.png", {'o', 'l', 'd'});
        const Outcome run = Qvrender(c.arguments);
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 looks only at the start of the text, so 0 means the message begins
        // with the program's name.
        EXPECT_EQ(run.err.rfind("qvrender: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
        // An earlier output stays as it was; no temporary is left beside it.
        EXPECT_EQ(FilesIn("bad"), std::vector<std::string>{"out.png"});
        // The name alone would not show a file that was opened and truncated, so the content is
        // compared too.
        EXPECT_EQ(ReadFile("bad/out.png"), (Bytes{'o', 'l', 'd'}));
    }
}

}  // namespace
