// Win32's keys, modifiers and characters in the wire's terms. The wire's key codes are the
// virtual-key codes themselves; what is left is which of them a program is told of.
#pragma once
#include <cstdint>

// The virtual-key code of a key message's wParam; 0 for a key without one (0xFF).
uint16_t VirtualKey(uintptr_t wParam);

// The modifiers held as of the message being handled: MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT.
uint8_t WireModifiers();

// The code point of a WM_CHAR unit that a program is told of; 0 for control characters and
// for surrogate halves (their character lies beyond 0xFFFF).
uint16_t TypedCodePoint(uintptr_t wParam);
