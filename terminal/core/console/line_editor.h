// The prompt's line editor and command history, fed by the host's key events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Key-down codes the editor acts on (the hosts translate their own events to these).
enum EditorKey : uint32_t {
    KEY_RETURN = 13,
    KEY_UP = 38,
    KEY_DOWN = 40,
};

// Character code of Backspace and Ctrl+H.
constexpr uint32_t kBackspaceChar = 8;

struct CommandHistory {
    std::vector<std::string> entries;  // oldest first
    int32_t browseIndex = -1;          // -1: not browsing
};

extern std::string InputLine;
extern uint32_t cursor;
extern CommandHistory History;

void HandleKeyDown(uint32_t key);
void HandleChar(uint32_t code);
void SubmitLine();
