// The life of one command line: launch, output pump, graphics handshake, end and reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "seams/child.h"

// Bytes the pump takes from each of the child's streams per frame: enough for `cat` of 50 MB
// in well under a second, at least a pipe's capacity so FinishCommand's extra pump drains what
// an ended child left, and small enough that a child writing without pause cannot hold a frame.
constexpr size_t kPumpBudget = size_t{4} << 20;

// Nanoseconds of interpreter work one frame may do, about half a 60 Hz frame: the message
// pass, the present and the next frame's start always get their turn.
constexpr int64_t kFrameWorkBudget = 8'000'000;

// What is left of the current frame's work budget; RunFrame refills it.
extern int64_t FrameWorkLeft;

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
// In graphics mode standard output is read only as far as the intake has room
// (CommandIntakeRoom). Returns the bytes taken.
size_t PumpChildOutput();

// Whether the pump would read stream now: a command runs or its end is being drained, and for
// standard output in graphics mode the intake has room.
bool WantsChildOutput(ChildStream stream);

// Sets PromptDue when the child has ended.
void PollChildExit();

// Pump, then render the console if its picture changed, or interpret the command stream
// within what is left of the frame's work budget.
void UpdateFrame();

// Between frames: pump now and, in graphics mode, interpret within what is left of the
// frame's work budget. Nothing after Ctrl+C: that end is the frame's.
void TakeChildOutput();

// Ends the command: last pump, pipes closed, prompt, flags, graphics reset, bitmaps cleared.
// After a normal end of a graphics program what it left is first interpreted within each
// frame's budget: while complete commands wait or the pump still finds output, the command
// stays open (draining) and the next frame's FinishCommand goes on. After Ctrl+C the command
// stream left in the pipe and the buffer is discarded; standard error still reaches the console.
void FinishCommand();

// True while a graphics program that ended is still having its last commands interpreted.
bool DrainingCommand();

// Ctrl+C: while a command runs, writes "^C", ends it and all it started as if it had ended,
// and discards its command stream; while its end is drained, discards what is left of that.
// Nothing when no command runs or the running one is already over (a built-in, a failed launch).
void InterruptCommand();
