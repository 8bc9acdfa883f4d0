// The interpreter: turns the bytes a graphics program wrote into drawing, state and sound.
#pragma once
#include <cstddef>
#include <cstdint>

// A pending command is never buffered beyond this; a larger OP_LOAD_BITMAP is discarded
// as its bytes arrive and the stream stays in step.
constexpr size_t kCommandBufferBound = size_t{256} << 20;

// Appends bytes read from the program's standard output (the pump's only way in).
// A command longer than the bound is dropped as its bytes arrive, with a line on stdout.
// When the bound is reached with complete commands in front of the pending one, a pass
// runs here to make room: the same commands in the same order as the frame's own pass.
void AppendCommandBytes(const uint8_t* bytes, size_t count);

// Bytes received and not yet executed (an incomplete command and what follows it).
size_t PendingCommandBytes();

// Executes every complete command in the buffer; an incomplete one waits for the next pass.
void InterpretCommands();

// Lowers the bound (fuzzing, tests); never below the longest fixed-size command.
void SetCommandBufferBound(size_t bytes);

// Graphics state and sound channels to their reset values; the buffer is emptied.
void ResetGraphicsState();
