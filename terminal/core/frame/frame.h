// The terminal's frame sequence, the same on every platform. A host opens its window, its
// framebuffer and its audio device, calls StartTerminal once, and then, at each start of the
// 1/60 s grid of frame/frame_pacing.h: its message pass (handing keys over with PressKey and
// TypeChar), RunFrame, and, when TakeFrameChanged says so, its present. Until the next start it
// waits for input, which it passes at once, and for child output, which it takes with
// TakeChildOutput whenever WantsChildOutput holds and the child's pipe has bytes (both in
// console/command_lifecycle.h).
#pragma once
#include <cstdint>
#include <string>

#include "console/command_lifecycle.h"

// Ctrl+C as a character code: the interrupt of the running command.
constexpr uint32_t kInterruptChar = 3;

// Start-up after the platform's steps: noise seed, graphics reset, working directory, banner,
// prompt, and the launch line on standard output.
void StartTerminal(const std::string& startDirectory, uint32_t noiseSeed);

// One frame after the message pass: a fresh work budget, exit poll, pump and interpret or
// render, finish, count.
void RunFrame();

// True when the picture changed since the last call that returned true: something was drawn,
// the framebuffer was re-created or moved, or the display scale changed. A host presents
// only then (and on the window system's repaint requests).
bool TakeFrameChanged();

// A key-down, as a Windows virtual-key code (KEY_RETURN, KEY_UP, KEY_DOWN act). The editor
// takes keys only between commands; during one they are dropped.
void PressKey(uint32_t virtualKey);

// A typed character code. Ctrl+C interrupts a running command; every other code goes to the
// editor between commands and is dropped during one.
void TypeChar(uint32_t code);
