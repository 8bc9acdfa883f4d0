#include "stream/command_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct ByteStore {
    std::unique_ptr<uint8_t[]> storage;
    size_t capacity = 0;
    size_t begin = 0;  // the first unexecuted byte
    size_t end = 0;
    // The most bytes in use since the storage was last found idle, and for how many frames
    // in a row it has been idle.
    size_t highWater = 0;
    uint32_t idleFrames = 0;
};

ByteStore store;

// Storage below this is never given back early: regrowing it would cost more than it holds.
constexpr size_t kKeepAlways = size_t{1} << 20;

size_t Used()
{
    return store.end - store.begin;
}

// New storage of capacity bytes holding the bytes in use at its front.
void Reallocate(size_t capacity)
{
    auto fresh = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    const size_t used = Used();
    if (used > 0) {
        std::memcpy(fresh.get(), store.storage.get() + store.begin, used);
    }
    store.storage = std::move(fresh);
    store.capacity = capacity;
    store.begin = 0;
    store.end = used;
}

// Room for count more bytes at the tail. Moving the bytes in use to the front is enough when
// it leaves at least half the storage free, so each byte is moved at most about once;
// otherwise the storage doubles (never past limit, unless count alone needs more).
void MakeRoom(size_t count, size_t limit)
{
    const size_t needed = Used() + count;
    if (needed <= store.capacity / 2 || (needed <= store.capacity && store.capacity >= limit)) {
        std::memmove(store.storage.get(), store.storage.get() + store.begin, Used());
        store.end = Used();
        store.begin = 0;
        return;
    }
    Reallocate(std::max(needed, std::min(limit, store.capacity * 2)));
}

}  // namespace

const uint8_t* CommandBytes()
{
    return store.storage.get() + store.begin;
}

size_t CommandByteCount()
{
    return Used();
}

size_t CommandBufferCapacity()
{
    return store.capacity;
}

void StoreCommandBytes(const uint8_t* bytes, size_t count, size_t limit)
{
    if (count == 0) {
        return;
    }
    if (store.end + count > store.capacity) {
        MakeRoom(count, limit);
    }
    std::memcpy(store.storage.get() + store.end, bytes, count);
    store.end += count;
    store.highWater = std::max(store.highWater, Used());
}

void TruncateCommandBytes(size_t offset)
{
    store.end = store.begin + std::min(offset, Used());
}

void ConsumeCommandBytes(size_t count)
{
    store.begin += std::min(count, Used());
    // An empty store starts over at the front without moving anything.
    if (store.begin == store.end) {
        store.begin = store.end = 0;
    }
}

void ReleaseIdleCommandMemory()
{
    const bool idle = store.capacity > kKeepAlways && store.highWater <= store.capacity / 4;
    store.idleFrames = idle ? store.idleFrames + 1 : 0;
    store.highWater = Used();
    if (store.idleFrames < kCommandBufferIdleFrames) {
        return;
    }
    store.idleFrames = 0;
    try {
        Reallocate(std::max(Used(), kKeepAlways));
    } catch (const std::bad_alloc&) {
        // Keeping the larger storage is always correct.
    }
}

void EmptyCommandBuffer()
{
    store = ByteStore{};
}
