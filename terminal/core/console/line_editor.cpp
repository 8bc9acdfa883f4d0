/*
 * Edits the prompt line and walks the history of submitted lines. Printable characters and
 * Backspace change InputLine at cursor, Up and Down overwrite it with a history entry, and Return
 * passes it to SubmitLine, which echoes, records and executes it. Both handlers return early while
 * CommandRunning is set, so neither alters the line during a command.
 */
#include "console/line_editor.h"

#include "console/command_lifecycle.h"
#include "console/console_text.h"
#include "console/shell.h"

std::string InputLine;
uint32_t cursor = 0;
CommandHistory History;

namespace {

void LoadLine(const std::string& text)
{
    InputLine = text;
    cursor = uint32_t(InputLine.size());
}

void PreviousEntry()
{
    if (History.browseIndex == -1) {
        if (History.entries.empty()) {
            LoadLine("");
            return;
        }
        // Browsing starts at the newest entry: with three entries, repeated Up gives indices 2, 1,
        // 0 and then stays at 0.
        History.browseIndex = int32_t(History.entries.size()) - 1;
    } else if (History.browseIndex > 0) {
        --History.browseIndex;
    }
    LoadLine(History.entries[size_t(History.browseIndex)]);
}

void NextEntry()
{
    if (History.browseIndex == -1) {
        return;
    }
    // Stepping past the newest entry ends browsing with an empty line; text typed before browsing
    // began is not restored.
    ++History.browseIndex;
    if (size_t(History.browseIndex) < History.entries.size()) {
        LoadLine(History.entries[size_t(History.browseIndex)]);
        return;
    }
    History.browseIndex = -1;
    LoadLine("");
}

void DeleteBeforeCursor()
{
    if (InputLine.empty() || cursor == 0) {
        return;
    }
    InputLine.erase(cursor - 1, 1);
    --cursor;
}

}  // namespace

void HandleKeyDown(uint32_t key)
{
    // Keys typed while a command runs are dropped, never queued or passed to the child.
    if (CommandRunning) {
        return;
    }
    switch (key) {
    case KEY_RETURN: SubmitLine(); break;
    case KEY_UP: PreviousEntry(); break;
    case KEY_DOWN: NextEntry(); break;
    default: break;
    }
}

void HandleChar(uint32_t code)
{
    if (CommandRunning) {
        return;
    }
    if (code == kBackspaceChar) {
        DeleteBeforeCursor();
    } else if (code >= 32 && code <= 126) {
        InputLine.insert(InputLine.begin() + cursor, char(code));
        ++cursor;
    }
}

void SubmitLine()
{
    const std::string line = InputLine;
    // Echoed before execution, so a built-in's output lands below it and cls wipes it as well.
    AppendConsole(line + "\n");
    History.entries.push_back(line);
    ExecuteCommand(line);
    CommandRunning = true;
    InputLine.clear();
    cursor = 0;
    History.browseIndex = -1;
    FirstChunkPending = true;
}
