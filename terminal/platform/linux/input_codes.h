// SDL's keys, modifiers and text in the wire's terms, so a program reads the same codes as on
// Windows: Windows virtual-key codes, MOD_* bits, and code points up to 0xFFFF.
#pragma once
#include <cstdint>
#include <vector>

// The virtual-key code of an SDL keycode; 0 for a key Windows has no clear code for.
uint16_t VirtualKey(int32_t sdlKeycode);

// SDL's KMOD_* bits as MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT; left and right count alike.
uint8_t WireModifiers(uint16_t sdlKeymod);

// The characters of one SDL text event (UTF-8) that a program is told of: code points up to
// 0xFFFF that are not control characters. A malformed sequence is skipped, not guessed at.
std::vector<uint16_t> TypedCodePoints(const char* utf8);
