// The CommandBuffer: a byte store for what a graphics program wrote and the interpreter has
// not executed yet. It knows nothing of commands; the interpreter decides what goes in and out.
#pragma once
#include <cstddef>
#include <cstdint>

// The buffered bytes, front first, and how many there are.
const uint8_t* CommandBytes();
size_t CommandByteCount();

// Appends count bytes, growing the storage by doubling but never past limit bytes in all.
// Throws std::bad_alloc when the memory cannot be had; the store is then unchanged.
void StoreCommandBytes(const uint8_t* bytes, size_t count, size_t limit);

// Drops every byte from offset on.
void TruncateCommandBytes(size_t offset);

// Removes the first count bytes; the rest moves to the front in its order.
void ConsumeCommandBytes(size_t count);

// Drops every byte and gives the memory back.
void EmptyCommandBuffer();
