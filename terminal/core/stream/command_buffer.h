// The CommandBuffer: a byte store for what a graphics program wrote and the interpreter has
// not executed yet. It knows nothing of commands; the interpreter decides what goes in and out.
// Executed bytes are passed over with a read offset, so a pass copies nothing; the storage is
// compacted only when its tail runs out of room, and given back once it has stayed mostly
// unused for a while.
#pragma once
#include <cstddef>
#include <cstdint>

// The buffered bytes, front first, and how many there are.
const uint8_t* CommandBytes();
size_t CommandByteCount();

// Bytes of storage held, used or not.
size_t CommandBufferCapacity();

// Appends count bytes, growing the storage by doubling but never past limit bytes in all.
// Throws std::bad_alloc when the memory cannot be had; the store is then unchanged.
void StoreCommandBytes(const uint8_t* bytes, size_t count, size_t limit);

// Drops every byte from offset on.
void TruncateCommandBytes(size_t offset);

// Passes over the first count bytes; the rest stays in place, in its order.
void ConsumeCommandBytes(size_t count);

// Called once a frame: storage that stayed at most a quarter used for kIdleFrames frames in a
// row shrinks to what is in use.
constexpr uint32_t kCommandBufferIdleFrames = 120;
void ReleaseIdleCommandMemory();

// Drops every byte and gives the memory back.
void EmptyCommandBuffer();
