// The console: all text shown in text mode, and its rendering into the framebuffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes kept exactly as they arrived. Past this bound only what some framebuffer could still
// show is kept (a line break, or a cell inside the first 1639 columns of the first 820 lines),
// so a flooding program cannot exhaust memory and the pixels stay those of the whole text.
// Past the bound at most about 1.4 MB more is held; the line index never exceeds 821 entries.
constexpr size_t kConsoleTextBound = size_t{128} << 20;

// Appends raw bytes; "\n" is the only line separator, every other byte takes one cell.
void AppendConsole(std::string_view bytes);
void ClearConsole();

// A copy of the text as kept (see kConsoleTextBound).
std::string ConsoleContents();

// Moves the exact-storage bound (tests lower it to reach it cheaply); ClearConsole keeps it.
void SetConsoleTextBound(size_t bytes);

// The two banner lines and the empty line after them.
void AppendBanner();

// DirectoryText followed by ">".
void AppendPrompt();

// Clears the framebuffer to 0xFF000000 and lays the console text out from (0, 0) in 10 x 20
// cells: "\n" starts the next line, every other byte is DrawGlyph'd in 0xFFC0C0C0 and takes a
// cell. While a command runs, a block cursor stands in the cell after the text; otherwise the
// input line follows the text with the block after its first `cursor` bytes. The block is shown
// when FrameCounter % 20 < 10 and clipped per pixel. Nothing is drawn into a framebuffer
// without pixels or area. Costs O(visible cells), whatever the length of the text.
void RenderConsole();

// RenderConsole when its picture would differ from the one it drew last: the text, the input
// line, the cursor's place or blink phase or the running flag changed, or something else drew
// into the framebuffer or re-created it since.
void RenderConsoleIfChanged();
