// What a backend's files offer each other: the window and its presentation, the audio device,
// and the child bookkeeping of start-up and tear-down. linux/ and win32/ each implement all of
// it, so both main.cpp run one sequence; the core never sees it.
#pragma once

// Caption of every start-up error box.
constexpr const char* kErrorCaption = "Quorvane I - Error";

// The message box of a failed start-up step, without owner; returns once dismissed.
void ShowStartupError(const char* text);

// The 800 x 400 resizable window, shown; false after showing the error box.
bool OpenWindow();
// The framebuffer at the window's size; false, after the error box, when it cannot be made.
bool CreateWindowFramebuffer();
// Every queued window message, keys handed to the core; false once the window asked to close.
bool PassMessages();
// Shows the framebuffer, magnified by the display scale, over the whole client area.
void PresentFramebuffer();
// True once after the window system lost the picture (an expose) and wants it shown again;
// never on Windows, whose window procedure paints WM_PAINT itself.
bool TakeRepaintRequest();
// Releases the framebuffer and the window.
void CloseWindow();

// Until the next frame is due on a steady 1/60 s grid (it starts with the first call): the
// child's output is taken in as it arrives while the core wants it, and window input is
// passed at once. Returns early for a signal, false at once when the window asked to close.
bool WaitForNextFrame();

// Frames until the window asked to close or stopRequested says so: messages, the core's
// frame, the present when the picture changed or was lost, the wait.
void RunFrameLoop(bool (*stopRequested)());

// 44100 Hz mono s16 playback calling PsgMix; false when no device opens or starts.
bool OpenAudio();
// Stops the device; no PsgMix call runs after it returns.
void CloseAudio();

// Before the first command: what the system needs so that ending a command ends all it started.
void PrepareChildren();
// Tear-down: ends whatever the last command left running and closes its pipes.
void EndChildren();
