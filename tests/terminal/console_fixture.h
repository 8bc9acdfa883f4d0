// Puts every piece of process-wide console, shell and child state back to program start, and
// runs frames through the core's own frame sequence, for the console tests.
#pragma once
#include <gtest/gtest.h>

#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/line_editor.h"
#include "console/working_directory.h"
#include "fake_child.h"
#include "fake_files.h"
#include "fake_host.h"
#include "frame/frame.h"
#include "input/input_events.h"
#include "raster/framebuffer.h"
#include "stream/bitmap_store.h"
#include "stream/interpreter.h"
#include "stream_world.h"

inline void ResetConsoleWorld(PathFlavour flavour = PathFlavour::Windows)
{
    SetConsoleTextBound(kConsoleTextBound);
    ClearConsole();
    InputLine.clear();
    cursor = 0;
    History = CommandHistory{};
    CommandRunning = PromptDue = FirstChunkPending = GraphicsMode = false;
    FrameCounter = 0;
    FakeChild = FakeChildRecord{};
    EndInputEvents();
    FakeFiles = FakeFilesRecord{};
    FakeFiles.flavour = flavour;
    ResetStreamWorld(800, 400);
    SetWorkingDirectory(flavour == PathFlavour::Windows ? "C:/Windows/System32" : "/home/user");
}

inline void TypeLine(const std::string& text)
{
    for (char c : text) {
        HandleChar(uint8_t(c));
    }
    HandleKeyDown(KEY_RETURN);
}

// Submits text as the input line, also bytes no key can type (a tab).
inline void SubmitText(const std::string& text)
{
    InputLine = text;
    cursor = uint32_t(text.size());
    HandleKeyDown(KEY_RETURN);
}

class ConsoleWorld : public ::testing::Test {
protected:
    void SetUp() override { ResetConsoleWorld(); }
};
