// What the intake tells the pass about the buffered commands. Internal to the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of the command buffer, from its front, that hold complete commands.
size_t CompleteCommandBytes();

// Of those, the bytes the pass may run: all but a synchronized frame whose end has not come.
size_t RunnableCommandBytes();

// True, with the pixels handed over, when the OP_LOAD_BITMAP whose header sits at offset had
// them staged outside the buffer; the buffer then holds only its 5-byte header.
bool TakeStagedPixels(size_t offset, std::vector<uint8_t>& pixels);

// Storage a load gave back, kept for the next staged load of the same size.
void RecycleLoadStorage(std::vector<uint8_t>& pixels);

// The pass executed the first count bytes of the buffer.
void RetireCommands(size_t count);

// Everything buffered or staged is dropped and its memory given back.
void ResetIntake();
