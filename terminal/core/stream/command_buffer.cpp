#include "stream/command_buffer.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<uint8_t> buffer;

// A pass that leaves the buffer this much emptier gives the memory back.
constexpr size_t kShrinkFrom = size_t{1} << 20;

}  // namespace

const uint8_t* CommandBytes()
{
    return buffer.data();
}

size_t CommandByteCount()
{
    return buffer.size();
}

void StoreCommandBytes(const uint8_t* bytes, size_t count, size_t limit)
{
    // Doubling, but never past the limit, so a 200 MiB bitmap on its way in does not leave
    // 400 MiB reserved.
    const size_t needed = buffer.size() + count;
    if (needed > buffer.capacity()) {
        buffer.reserve(std::max(needed, std::min(limit, buffer.capacity() * 2)));
    }
    buffer.insert(buffer.end(), bytes, bytes + count);
}

void TruncateCommandBytes(size_t offset)
{
    buffer.resize(std::min(offset, buffer.size()));
}

void ConsumeCommandBytes(size_t count)
{
    buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(std::min(count, buffer.size())));
    if (buffer.capacity() >= kShrinkFrom && buffer.size() < buffer.capacity() / 4) {
        buffer.shrink_to_fit();
    }
}

void EmptyCommandBuffer()
{
    std::vector<uint8_t>().swap(buffer);
}
