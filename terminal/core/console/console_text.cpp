#include "console/console_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/command_lifecycle.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "raster/font.h"
#include "raster/framebuffer.h"
#include "raster/raster.h"

namespace {

constexpr uint32_t kTextColour = 0xFFC0C0C0;
constexpr uint32_t kBackground = 0xFF000000;

// The most columns and lines any framebuffer shows: cells whose corner lies inside the largest side.
constexpr size_t kViewColumns = (kMaxFramebufferSide + kGlyphWidth - 1) / kGlyphWidth;
constexpr size_t kViewLines = (kMaxFramebufferSide + kGlyphHeight - 1) / kGlyphHeight;

// The text lives in blocks of this size, so growing it never copies what is already held.
constexpr size_t kBlockBytes = size_t{1} << 20;

struct ConsoleText {
    std::vector<std::unique_ptr<char[]>> blocks;  // filled in order, the last one partly
    size_t size = 0;
    // Starts of lines 0..kViewLines; the start of the first line that can never be shown
    // ends the index, so the last visible line's length is always known.
    std::vector<size_t> lineStarts;
    size_t bound = kConsoleTextBound;       // what SetConsoleTextBound asked for
    size_t exactBound = kConsoleTextBound;  // lowered when memory runs out

    ConsoleText()
    {
        lineStarts.reserve(kViewLines + 1);
        lineStarts.push_back(0);
    }
};

ConsoleText Console;
// Counts changes of the text.
uint64_t textVersion = 0;

// What the console's picture was last drawn from.
struct ConsoleView {
    uint64_t textVersion;
    std::string input;
    uint32_t cursor;
    bool running;
    bool cursorShown;
    uint64_t frameVersion;
    const uint32_t* pixels;
    int32_t width;
    int32_t height;

    bool operator==(const ConsoleView&) const = default;
};

ConsoleView drawn{UINT64_MAX, {}, 0, false, false, 0, nullptr, 0, 0};

char ByteAt(size_t offset)
{
    return Console.blocks[offset / kBlockBytes][offset % kBlockBytes];
}

// Copies text behind the last byte. All blocks are had before any byte moves, so when memory
// runs out (bad_alloc) the text is as it was.
void Store(std::string_view text)
{
    const size_t blocksNeeded = (Console.size + text.size() + kBlockBytes - 1) / kBlockBytes;
    while (Console.blocks.size() < blocksNeeded) {
        Console.blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    }
    while (!text.empty()) {
        const size_t within = Console.size % kBlockBytes;
        const size_t count = std::min(text.size(), kBlockBytes - within);
        std::memcpy(Console.blocks[Console.size / kBlockBytes].get() + within, text.data(), count);
        Console.size += count;
        text.remove_prefix(count);
    }
}

bool IndexFull()
{
    return Console.lineStarts.size() > kViewLines;
}

// Notes the starts of the lines begun by the line breaks of text, stored from offset at.
void IndexLines(std::string_view text, size_t at)
{
    for (size_t nl = text.find('\n'); nl != std::string_view::npos && !IndexFull(); nl = text.find('\n', nl + 1)) {
        Console.lineStarts.push_back(at + nl + 1);
    }
}

void AppendExact(std::string_view text)
{
    const size_t at = Console.size;
    Store(text);
    IndexLines(text, at);
}

// Past the bound: keep line breaks and the cells of the visible columns, up to the first line
// no framebuffer can show. What is dropped leaves the line's end beyond every framebuffer.
void AppendShowable(std::string_view text)
{
    while (!text.empty() && !IndexFull()) {
        const size_t column = Console.size - Console.lineStarts.back();
        const size_t nl = text.find('\n');
        const size_t room = column < kViewColumns ? kViewColumns - column : 0;
        Store(text.substr(0, std::min(nl, room)));
        if (nl == std::string_view::npos) {
            return;
        }
        Store("\n");
        Console.lineStarts.push_back(Console.size);
        text.remove_prefix(nl + 1);
    }
}

bool CursorVisible()
{
    return FrameCounter % 20 < 10;
}

// The 10 x 20 block with its corner at (x, y); a corner past the framebuffer draws nothing,
// and one within it fits FillRectangle's 32-bit coordinates.
void FillCursor(int64_t x, int64_t y)
{
    if (x < Frame.width && y < Frame.height) {
        FillRectangle(int32_t(x), int32_t(y), kGlyphWidth, kGlyphHeight, kTextColour);
    }
}

// Only cells whose corner lies inside the framebuffer are handed to DrawGlyph: the rest it
// would reject anyway, so skipping them leaves the same pixels.
void DrawConsoleLine(int32_t y, size_t start, size_t length)
{
    const size_t shown = std::min(length, size_t(Frame.width + kGlyphWidth - 1) / kGlyphWidth);
    for (size_t c = 0; c < shown; ++c) {
        DrawGlyph(int32_t(c) * kGlyphWidth, y, uint8_t(ByteAt(start + c)), kTextColour);
    }
}

void DrawConsoleText()
{
    const std::vector<size_t>& starts = Console.lineStarts;
    const size_t shownLines = std::min(starts.size(), size_t(Frame.height + kGlyphHeight - 1) / kGlyphHeight);
    for (size_t i = 0; i < shownLines; ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : Console.size;
        DrawConsoleLine(int32_t(i) * kGlyphHeight, starts[i], end - starts[i]);
    }
}

struct Cell {
    int64_t x;
    int64_t y;
};

// The cell after the last byte; beyond every framebuffer once the index is full.
Cell EndOfText()
{
    const size_t line = Console.lineStarts.size() - 1;
    const size_t column = Console.size - Console.lineStarts.back();
    return {int64_t(column) * kGlyphWidth, int64_t(line) * kGlyphHeight};
}

// Lays the input line out from at and returns the cell after its first `cursor` bytes.
Cell DrawInputLine(Cell at)
{
    const size_t cursorIndex = std::min<size_t>(cursor, InputLine.size());
    Cell cursorCell = at;
    for (size_t i = 0; i < InputLine.size(); ++i) {
        const uint8_t b = uint8_t(InputLine[i]);
        if (b == '\n') {
            at = {0, at.y + kGlyphHeight};
        } else {
            if (at.x < Frame.width && at.y < Frame.height) {
                DrawGlyph(int32_t(at.x), int32_t(at.y), b, kTextColour);
            }
            at.x += kGlyphWidth;
        }
        if (i + 1 == cursorIndex) {
            cursorCell = at;
        }
    }
    return cursorCell;
}

}  // namespace

void AppendConsole(std::string_view bytes)
{
    ++textVersion;
    const size_t size = Console.size;
    size_t exact = std::min(bytes.size(), Console.exactBound > size ? Console.exactBound - size : 0);
    try {
        AppendExact(bytes.substr(0, exact));
    } catch (const std::bad_alloc&) {
        // Out of memory (the text is unchanged): from here on keep only what can be shown.
        Console.exactBound = size;
        exact = 0;
    }
    try {
        AppendShowable(bytes.substr(exact));
    } catch (const std::bad_alloc&) {
        // Not even the visible cells fit: this text is lost, the console stays consistent.
    }
}

void ClearConsole()
{
    ++textVersion;
    // Give a flood's memory back rather than keep it.
    Console.blocks.clear();
    Console.size = 0;
    Console.lineStarts.assign(1, 0);
    Console.exactBound = Console.bound;
}

std::string ConsoleContents()
{
    std::string text;
    text.reserve(Console.size);
    for (size_t at = 0; at < Console.size; at += kBlockBytes) {
        text.append(Console.blocks[at / kBlockBytes].get(), std::min(kBlockBytes, Console.size - at));
    }
    return text;
}

void SetConsoleTextBound(size_t bytes)
{
    Console.bound = bytes;
    Console.exactBound = bytes;
}

void AppendBanner()
{
    AppendConsole("Quorvane I [version 1.0] Terminal Environment\n");
    AppendConsole("Programs draw and play sound here; type about for details.\n\n");
}

void AppendPrompt()
{
    AppendConsole(DirectoryText() + ">");
}

void RenderConsole()
{
    if (Frame.pixels == nullptr || Frame.width <= 0 || Frame.height <= 0) {
        return;
    }
    FillFramebuffer(kBackground);
    DrawConsoleText();
    const Cell end = EndOfText();
    if (CommandRunning) {
        if (CursorVisible()) {
            FillCursor(end.x, end.y);
        }
        return;
    }
    const Cell cursorCell = DrawInputLine(end);
    if (CursorVisible()) {
        FillCursor(cursorCell.x, cursorCell.y);
    }
}

void RenderConsoleIfChanged()
{
    ConsoleView now{textVersion,    InputLine,    cursor,      CommandRunning, CursorVisible(),
                    FrameVersion(), Frame.pixels, Frame.width, Frame.height};
    if (now == drawn) {
        return;
    }
    RenderConsole();
    // The render itself changed the framebuffer: only later changes count.
    now.frameVersion = FrameVersion();
    drawn = std::move(now);
}
