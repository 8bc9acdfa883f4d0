// Input for a program that asked for it with OP_INPUT_ON. The host reports what its window
// system says, in the wire's terms (Windows virtual-key codes, window pixels); the core
// decides whether a program listens, turns window pixels into drawing-area pixels, and
// queues 8-byte records that are written to the program's standard input without ever
// blocking. While no program listens every call here does nothing, so a host calls them
// unconditionally. Ctrl+C is never reported (it stays the terminal's, through TypeChar): neither
// the C key with Ctrl held nor that key's release, even when Ctrl is let go first.
#pragma once
#include <cstdint>

// modifiers: MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT, as held when the event happened.
void KeyDownEvent(uint16_t virtualKey, uint8_t modifiers);
void KeyUpEvent(uint16_t virtualKey, uint8_t modifiers);
// A typed character; code points above 0xFFFF are not reported.
void TextEvent(uint32_t codePoint, uint8_t modifiers);

// Positions are in window (client-area) pixels; they may lie outside the window.
// heldButtons: bit 0 left, bit 1 right, bit 2 middle.
void PointerMovedEvent(int32_t windowX, int32_t windowY, uint16_t heldButtons, uint8_t modifiers);
// button: BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE.
void ButtonEvent(bool down, uint16_t button, int32_t windowX, int32_t windowY, uint8_t modifiers);
// steps: positive away from the user.
void WheelEvent(int32_t steps, uint8_t modifiers);
void FocusEvent(bool gained);

// The client area has a new size (by the user or by OP_RESIZE) and the framebuffer was
// re-created; the core reports the new drawing area.
void ResizedEvent();

// The host has just presented a frame; the core reports it with the frame counter.
void FramePresented();

// The core's side: whether the running program listens.
// OP_INPUT_ON: events are queued from now on.
void StartInputEvents();
// OP_INPUT_OFF: no event is queued from now on, and those not yet begun are dropped.
void StopInputEvents();
// A command starts or ends: not listening, nothing queued.
void EndInputEvents();
bool InputEventsOn();
