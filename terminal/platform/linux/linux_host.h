// What the Linux host's files offer each other: the SDL window and its presentation, the
// audio device, and the child bookkeeping the start-up and tear-down need.
#pragma once
#include <cstdint>

union SDL_Event;

// Caption of every start-up error box.
constexpr const char* kErrorCaption = "Quorvane I - Error";

// Shows the start-up error box (and writes the text to standard error).
void ShowStartupError(const char* text);

// Video init, the 800 x 400 resizable window, shown; false after showing the error box.
bool OpenWindow();
// Re-creates the framebuffer at the client size; false (after the error box) when it fails.
bool CreateWindowFramebuffer();
// Window events: size, minimise, restore. Returns true for a close request.
bool HandleWindowEvent(const SDL_Event& event);
// Copies the framebuffer, magnified by the display scale, to the whole client area.
void PresentFramebuffer();
void CloseWindow();

// 44100 Hz mono s16 playback calling PsgMix; false when no device opens or starts.
bool OpenAudio();
void CloseAudio();

// Makes the terminal the reaper of every orphan its children leave, so it can end them.
void AdoptOrphans();
// Ends the child and every process descended from the terminal, and reaps them.
void EndAllDescendants();
