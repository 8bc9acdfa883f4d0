// The interpreter: turns the bytes a graphics program wrote into drawing, state and sound.
#pragma once
#include <cstddef>
#include <cstdint>

// A pending command is never buffered beyond this; a larger OP_LOAD_BITMAP is discarded
// as its bytes arrive and the stream stays in step.
constexpr size_t kCommandBufferBound = size_t{256} << 20;

// An OP_LOAD_BITMAP with at least this many pixel bytes that arrives in pieces has its pixels
// copied from the program's output straight into their own storage, not through the buffer.
constexpr size_t kStagedLoadFrom = size_t{64} << 10;

// The pump takes no more of the program's output while this many bytes of complete commands
// wait for the interpreter: the program then waits on its pipe.
constexpr size_t kIntakeBacklog = size_t{4} << 20;

// Appends bytes read from the program's standard output (the pump's only way in).
// A command longer than the bound is dropped as its bytes arrive, with a line on stdout.
// When the bound is reached with complete commands in front of the pending one, a pass
// runs here to make room: the same commands in the same order as the frame's own pass.
void AppendCommandBytes(const uint8_t* bytes, size_t count);

// How many bytes AppendCommandBytes takes now without running a pass of its own: none while
// kIntakeBacklog bytes of complete commands wait, else what fits under the bound (never none
// while no complete command waits).
size_t CommandIntakeRoom();

// Bytes received and not yet executed (an incomplete command and what follows it).
size_t PendingCommandBytes();

// True while a complete command waits for a pass (not one held by a synchronized frame whose
// end has not arrived).
bool CommandsWaiting();

// Synchronized frames: the commands from OP_FRAME_BEGIN on wait until its OP_FRAME_END has
// arrived, then run, within the budget over as many passes as they take. While one has
// partly run its picture is not whole: nothing is presented until it has all run.
bool FramePartlyRun();

// The program's output has ended: a frame whose end never came runs as far as it came, as
// for a program without frames.
void EndCommandStream();

// Executes every complete command in the buffer; an incomplete one waits for the next pass.
void InterpretCommands();

// Executes complete commands in order until none is left or budgetNs nanoseconds of the work
// clock are spent; the rest waits, in order, for the next call. The time spent is taken off
// budgetNs (never below 0). Nothing runs when budgetNs is 0 or less.
void InterpretCommandsWithin(int64_t& budgetNs);

// Lowers the bound (fuzzing, tests); never below the longest fixed-size command.
void SetCommandBufferBound(size_t bytes);

// Moves the size from which loads are staged (fuzzing, tests).
void SetStagedLoadFrom(size_t pixelBytes);

// Graphics state and sound channels to their reset values; the buffer is emptied.
void ResetGraphicsState();
