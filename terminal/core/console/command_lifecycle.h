// The life of one command line: launch, output pump, graphics handshake, end and reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Bytes the pump takes from each of the child's streams per frame: enough for `cat` of 50 MB
// in well under a second, at least a pipe's capacity so FinishCommand's extra pump drains what
// an ended child left, and small enough that a child writing without pause cannot hold a frame.
constexpr size_t kPumpBudget = size_t{4} << 20;

// Process-wide flags, all false at start.
extern bool CommandRunning;     // a submitted line has not finished; the editor ignores keys
extern bool PromptDue;          // the command is over; FinishCommand runs this frame
extern bool FirstChunkPending;  // the next stdout chunk is examined for the hello byte
extern bool GraphicsMode;       // stdout is the command stream

// Frames since start, wrapping at 2^32; drives the cursor blink.
extern uint32_t FrameCounter;

// Runs line as a child; on failure writes the message and sets PromptDue.
void LaunchChild(const std::string& line);

// Standard error then standard output into the console or the command buffer, at most
// kPumpBudget of each; the first byte of the first output chunk may switch graphics mode on.
void PumpChildOutput();

// Sets PromptDue when the child has ended.
void PollChildExit();

// Pump, then render the console or interpret the command stream.
void UpdateFrame();

// Ends the command: last pump, pipes closed, prompt, flags, graphics reset, bitmaps cleared.
void FinishCommand();

// Ctrl+C: while a command runs, writes "^C", ends it and all it started as if it had ended.
// Nothing when no command runs or the running one is already over (a built-in, a failed launch).
void InterruptCommand();
