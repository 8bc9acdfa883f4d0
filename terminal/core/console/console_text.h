// The console: all text shown in text mode, and its rendering into the framebuffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Appends raw bytes; "\n" is the only line separator, every other byte takes one cell.
void AppendConsole(std::string_view bytes);
void ClearConsole();

// The two banner lines and the empty line after them.
void AppendBanner();

// DirectoryText followed by ">".
void AppendPrompt();

// Clears the framebuffer and draws the console text, the input line and the blinking cursor.
void RenderConsole();
