// The console renderer against a reference that walks every byte and calls DrawGlyph for each,
// plus the layout cases a reader checks by eye (blink, "\r\n", tabs, high bytes, cursor).
#include <string>
#include <vector>

#include "console_fixture.h"
#include "frame_pixels.h"
#include "raster/font.h"
#include "raster/raster.h"

namespace {

constexpr uint32_t kInk = 0xFFC0C0C0;
constexpr uint32_t kPaper = 0xFF000000;

void ReferenceBlock(int32_t x, int32_t y)
{
    for (int32_t r = 0; r < 20; ++r) {
        for (int32_t k = 0; k < 10; ++k) {
            PutPixel(x + k, y + r, kInk);
        }
    }
}

// Every byte laid out and handed to DrawGlyph; nothing skipped, nothing cached.
void ReferenceRender(std::string_view text)
{
    FillFramebuffer(kPaper);
    int32_t x = 0;
    int32_t y = 0;
    auto layOut = [&](uint8_t b) {
        if (b == '\n') {
            x = 0;
            y += 20;
        } else {
            DrawGlyph(x, y, b, kInk);
            x += 10;
        }
    };
    for (char b : text) {
        layOut(uint8_t(b));
    }
    const bool blinkOn = FrameCounter % 20 < 10;
    if (CommandRunning) {
        if (blinkOn) {
            ReferenceBlock(x, y);
        }
        return;
    }
    int32_t cx = x;
    int32_t cy = y;
    const size_t cursorAt = std::min<size_t>(cursor, InputLine.size());
    for (size_t i = 0; i < InputLine.size(); ++i) {
        layOut(uint8_t(InputLine[i]));
        if (i + 1 == cursorAt) {
            cx = x;
            cy = y;
        }
    }
    if (blinkOn) {
        ReferenceBlock(cx, cy);
    }
}

// A pattern no renderer produces, so a missed clear shows.
void Scribble()
{
    for (int64_t i = 0; i < int64_t(Frame.width) * Frame.height; ++i) {
        Frame.pixels[i] = 0x12345600u + uint32_t(i % 251);
    }
}

// The console as kept is rendered; the reference walks the full text it was given.
void ExpectSameAsReference(std::string_view fullText, const std::string& label)
{
    Scribble();
    RenderConsole();
    const std::vector<uint32_t> fast = FramePixels();
    Scribble();
    ReferenceRender(fullText);
    const std::vector<uint32_t> reference = FramePixels();
    ASSERT_EQ(fast.size(), reference.size()) << label;
    size_t firstDiff = 0;
    while (firstDiff < fast.size() && fast[firstDiff] == reference[firstDiff]) {
        ++firstDiff;
    }
    EXPECT_EQ(firstDiff, fast.size()) << label << ": first differing pixel (" << firstDiff % Frame.width << ", "
                                      << firstDiff / Frame.width << ")";
}

std::string Lines(int count, int width)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        while (int(line.size()) < width) {
            line += char('a' + (line.size() + i) % 26);
        }
        text += line + "\n";
    }
    return text;
}

std::string AllBytes()
{
    std::string text;
    for (int b = 0; b < 256; ++b) {
        text += char(b);
    }
    return text + "\r\n\ttab\tX\r\n";
}

struct RenderCase {
    const char* name;
    std::string text;
};

std::vector<RenderCase> RenderCases()
{
    return {
        {"empty", ""},
        {"banner and prompt", "Quorvane I [version 1.0] Terminal Environment\nsecond\n\nC:\\Windows\\System32>"},
        {"ends with newline", "output\nmore output\n"},
        {"long line then short", std::string(5000, 'W') + "\nshort\n" + std::string(1700, '#') + "\nend"},
        {"many lines", Lines(3000, 40)},
        {"every byte value", AllBytes()},
        {"blank lines", "\n\n\n\nfifth\n"},
        {"a line exactly 80 cells", std::string(80, 'A') + "\n" + std::string(79, 'B')},
    };
}

struct Size {
    int32_t width;
    int32_t height;
};

}  // namespace

class ConsoleRender : public ConsoleWorld {};

TEST_F(ConsoleRender, MatchesTheByteByByteReference)
{
    const std::vector<Size> sizes = {{800, 400}, {1, 1}, {7, 13}, {803, 401}, {10, 20}, {11, 21}, {2000, 90}};
    const std::vector<std::string> inputs = {"", "dir", std::string(120, 'x')};
    for (const RenderCase& c : RenderCases()) {
        ClearConsole();
        AppendConsole(c.text);
        ASSERT_EQ(ConsoleContents(), c.text);
        for (Size size : sizes) {
            ASSERT_EQ(CreateHeapFramebuffer(size.width, size.height), 0);
            for (bool running : {false, true}) {
                for (uint32_t frame : {0u, 15u}) {
                    for (const std::string& input : inputs) {
                        CommandRunning = running;
                        FrameCounter = frame;
                        InputLine = input;
                        cursor = uint32_t(input.size());
                        ExpectSameAsReference(
                            c.text, std::string(c.name) + " " + std::to_string(size.width) + "x" +
                                        std::to_string(size.height) + (running ? " running" : " idle") + " frame " +
                                        std::to_string(frame) + " input " + std::to_string(input.size()));
                    }
                }
            }
        }
    }
}

// Megabytes of text: the renderer must still give the reference's pixels.
TEST_F(ConsoleRender, MatchesTheReferenceOnMegabytesOfText)
{
    const std::vector<RenderCase> cases = {
        {"one 3 MB line", std::string(3 << 20, 'M') + "\nafter"},
        {"2 MB of short lines", Lines(50000, 40)},
        {"2 MB of line breaks", std::string(2 << 20, '\n') + "bottom"},
    };
    for (const RenderCase& c : cases) {
        ClearConsole();
        // In pipe-sized pieces, so pieces and lines straddle the storage's block edges.
        for (size_t at = 0; at < c.text.size(); at += 65534) {
            AppendConsole(std::string_view(c.text).substr(at, 65534));
        }
        ASSERT_EQ(ConsoleContents(), c.text) << c.name;
        for (bool running : {false, true}) {
            CommandRunning = running;
            InputLine = "typed";
            cursor = 5;
            ExpectSameAsReference(c.text, c.name);
        }
    }
}

// A cursor inside the input line is drawn after its first `cursor` bytes (the editor never
// does this, but the renderer's contract covers it; past the end it stands after the line),
// and a "\n" in the line starts a new one.
TEST_F(ConsoleRender, InputLineCursorAndBreaksFollowTheReference)
{
    AppendConsole("C:\\>");
    InputLine = "ab\ncd";
    for (uint32_t at : {0u, 1u, 3u, 5u, 99u}) {
        cursor = at;
        ExpectSameAsReference(ConsoleContents(), "cursor " + std::to_string(at));
    }
}

namespace {

bool CellIs(int32_t x, int32_t y, uint32_t colour)
{
    for (int32_t r = 0; r < 20; ++r) {
        for (int32_t k = 0; k < 10; ++k) {
            if (Frame.pixels[(y + r) * Frame.width + x + k] != colour) {
                return false;
            }
        }
    }
    return true;
}

// True when the cell holds what DrawGlyph draws for a space: every pixel 0x00000000.
bool CellBlank(int32_t x, int32_t y)
{
    return CellIs(x, y, 0x00000000);
}

}  // namespace

TEST_F(ConsoleRender, CursorBlinksTenFramesOnTenOff)
{
    AppendConsole("C:\\>");
    for (uint32_t frame : {0u, 9u, 10u, 19u, 20u, 29u, 30u, 4294967295u}) {
        FrameCounter = frame;
        RenderConsole();
        const bool shown = frame % 20 < 10;
        EXPECT_EQ(CellIs(40, 0, kInk), shown) << "frame " << frame;
        EXPECT_EQ(CellIs(40, 0, kPaper), !shown) << "frame " << frame;
    }
}

TEST_F(ConsoleRender, ControlAndHighBytesLeaveOneUntouchedCellEach)
{
    // "\r" before "\n", a tab, and 0xC9 each take one cell that DrawGlyph leaves as background.
    AppendConsole("A\r\nB\tC\xC9 D");
    CommandRunning = true;
    FrameCounter = 10;
    RenderConsole();
    EXPECT_FALSE(CellIs(0, 0, kPaper));    // A
    EXPECT_TRUE(CellIs(10, 0, kPaper));    // "\r"
    EXPECT_TRUE(CellIs(20, 0, kPaper));    // nothing after the line break on line 0
    EXPECT_TRUE(CellIs(10, 20, kPaper));   // tab
    EXPECT_FALSE(CellIs(20, 20, kPaper));  // C
    EXPECT_TRUE(CellIs(30, 20, kPaper));   // 0xC9
    EXPECT_TRUE(CellBlank(40, 20));        // a space is drawn: its cell is 0x00000000
    EXPECT_FALSE(CellIs(50, 20, kPaper));  // D
}

TEST_F(ConsoleRender, RunningCursorAfterATrailingNewlineStandsAtTheNextLineStart)
{
    AppendConsole("C:\\>dir\nout\n");
    InputLine = "hidden";
    cursor = 6;
    CommandRunning = true;
    RenderConsole();
    EXPECT_TRUE(CellIs(0, 40, kInk));
    // The input line is not drawn while a command runs.
    EXPECT_TRUE(CellIs(10, 40, kPaper));
}

TEST_F(ConsoleRender, FramebufferWithoutAreaOrPixelsIsLeftAlone)
{
    AppendConsole("text that would be drawn\n");
    InputLine = "x";
    cursor = 1;
    std::vector<uint32_t> guard(64, 0xDEADBEEF);
    const Framebuffer saved = Frame;
    for (Size size : {Size{0, 400}, Size{800, 0}, Size{0, 0}}) {
        Frame = {size.width, size.height, guard.data()};
        RenderConsole();
        EXPECT_EQ(guard, std::vector<uint32_t>(64, 0xDEADBEEF)) << size.width << "x" << size.height;
    }
    Frame = {800, 400, nullptr};
    RenderConsole();  // must simply not crash
    Frame = saved;
}

// Past the exact-storage bound only what can never be shown is dropped: the pixels stay those
// of the whole text, at the largest framebuffer's edges too.
TEST_F(ConsoleRender, TextPastTheBoundKeepsEveryVisiblePixel)
{
    const std::vector<RenderCase> cases = {
        {"long first line, then text", std::string(20000, 'L') + "\nvisible\n" + Lines(30, 20)},
        {"columns at the widest edge", std::string(1638, 'a') + "\n" + std::string(1639, 'b') + "\n" +
                                           std::string(1640, 'c') + "\n" + std::string(1637, 'd')},
        {"lines at the tallest edge", std::string(819, '\n') + "last visible line\n" + "never shown"},
        {"ends right at the widest edge", std::string(5, '\n') + std::string(1639, 'e')},
        {"ends right at the tallest edge", std::string(819, '\n') + "end"},
    };
    const std::vector<Size> sizes = {{800, 400}, {16384, 45}, {16383, 21}, {12, 16384}};
    for (const RenderCase& c : cases) {
        for (size_t bound : {size_t(0), size_t(100), size_t(1639)}) {
            SetConsoleTextBound(bound);
            ClearConsole();
            // Arrive in uneven pieces, as a pipe delivers them.
            for (size_t at = 0; at < c.text.size(); at += 777) {
                AppendConsole(std::string_view(c.text).substr(at, 777));
            }
            for (Size size : sizes) {
                ASSERT_EQ(CreateHeapFramebuffer(size.width, size.height), 0);
                for (bool running : {false, true}) {
                    CommandRunning = running;
                    InputLine = "in";
                    cursor = 2;
                    ExpectSameAsReference(c.text, std::string(c.name) + " bound " + std::to_string(bound) + " " +
                                                      std::to_string(size.width) + "x" + std::to_string(size.height));
                }
            }
        }
    }
}

TEST_F(ConsoleRender, FloodPastTheBoundHoldsBoundedMemory)
{
    SetConsoleTextBound(1 << 20);
    const std::string line(999, 'y');
    const std::string longLine(1 << 20, 'z');
    for (int i = 0; i < 40; ++i) {
        AppendConsole(longLine);  // one endless line: only its visible columns are kept
    }
    EXPECT_LE(ConsoleContents().size(), size_t(1 << 20) + 1639);
    for (int i = 0; i < 20000; ++i) {
        AppendConsole(line + "\n");
    }
    // 820 lines of at most 1639 cells each, line breaks included.
    EXPECT_LE(ConsoleContents().size(), size_t(1 << 20) + 820 * 1640);
    ClearConsole();
    AppendConsole("fresh");
    EXPECT_EQ(ConsoleContents(), "fresh");
}
