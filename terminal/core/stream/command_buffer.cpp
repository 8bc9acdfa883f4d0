// The CommandBuffer: bytes a graphics program wrote that have not been executed yet.
// It never holds more than the bound. A command too long for it (a huge OP_LOAD_BITMAP) is
// skipped byte by byte as it arrives, so the stream stays in step and memory stays flat.
#include "stream/command_buffer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "stream/interpreter.h"
#include "stream/protocol.h"

namespace {

std::vector<uint8_t> buffer;
// Every command in front of this offset has all its bytes; the one at it has not (or it is
// the end). Moving it as bytes arrive finds an oversized command before its bulk is buffered.
size_t frontier = 0;
// Bytes of a dropped command still to come; they are skipped, not buffered.
uint64_t discardLeft = 0;
size_t bound = kCommandBufferBound;

// Bytes copied per step, so an oversized command is found before much of it is copied.
constexpr size_t kAppendStep = size_t{1} << 20;
// A pass that leaves the buffer this much emptier gives the memory back.
constexpr size_t kShrinkFrom = size_t{1} << 20;

// The pending command at the frontier goes: its bytes so far now, the rest as they arrive.
void DropPendingCommand(uint64_t length, const char* why)
{
    const uint8_t opcode = buffer[frontier];
    discardLeft = length - (buffer.size() - frontier);
    buffer.resize(frontier);
    std::printf("Command 0x%02X of %llu bytes dropped: %s\n", opcode, (unsigned long long)length,
                why);
}

// Walks the frontier over every complete command, then deals with the pending one.
void AdvanceFrontier()
{
    const size_t count = buffer.size();
    while (frontier < count) {
        const size_t available = count - frontier;
        const uint64_t length = CommandLength(buffer.data() + frontier, available);
        if (length == 0) {
            return;
        }
        if (length > available) {
            if (length > bound) {
                DropPendingCommand(length, "longer than the command buffer bound");
            }
            return;
        }
        frontier += size_t(length);
    }
}

// Doubles the capacity as usual, but never past the bound, so a 200 MiB bitmap on its way
// in does not leave 400 MiB reserved.
void GrowFor(size_t count)
{
    const size_t needed = buffer.size() + count;
    if (needed > buffer.capacity()) {
        buffer.reserve(std::max(needed, std::min(bound, buffer.capacity() * 2)));
    }
}

// The bytes could not be buffered. Dropping the whole pending command keeps the stream in
// step when its length is known; with its header still incomplete only the bytes can go.
size_t DropForLackOfMemory(size_t take)
{
    const size_t available = buffer.size() - frontier;
    const uint64_t length = available == 0 ? 0 : CommandLength(buffer.data() + frontier, available);
    if (length != 0) {
        DropPendingCommand(length, "out of memory");
        return 0;
    }
    std::printf("Command buffer out of memory: %llu bytes dropped\n", (unsigned long long)take);
    return take;
}

// Copies at most one step of bytes that fit under the bound; returns how many it took.
size_t BufferSomeBytes(const uint8_t* bytes, size_t count)
{
    size_t room = bound - std::min(bound, buffer.size());
    if (room == 0) {
        // Only complete commands can stand in front of a pending one that fits: run them.
        InterpretCommands();
        room = bound - std::min(bound, buffer.size());
    }
    const size_t take = std::min({count, room, kAppendStep});
    if (take == 0) {
        // Only when the bound was lowered below a command already waiting; never loop on it.
        std::printf("Command buffer full: %llu bytes dropped\n", (unsigned long long)count);
        return count;
    }
    try {
        GrowFor(take);
        buffer.insert(buffer.end(), bytes, bytes + take);
    } catch (const std::bad_alloc&) {
        if (frontier > 0) {
            // Executing what is complete frees room; the caller's loop then tries again.
            InterpretCommands();
            return 0;
        }
        return DropForLackOfMemory(take);
    }
    AdvanceFrontier();
    return take;
}

}  // namespace

uint64_t CommandLength(const uint8_t* p, size_t available)
{
    switch (p[0]) {
    case OP_SELECT_BITMAP:
    case OP_SCALE:
        return 2;
    case OP_VOLUME:
        return 3;
    case OP_RESIZE:
    case OP_COLOR:
    case OP_MOVE:
    case OP_AUDIO_MASTER:
    case OP_LINE:
    case OP_RECT:
    case OP_ELLIPSE:
    case OP_TONE:
        return 5;
    case OP_LOAD_BITMAP:
        return available < 5 ? 0 : 5 + uint64_t(ReadU16(p + 1)) * ReadU16(p + 3) * 4;
    case OP_TEXT:
        return available < 5 ? 0 : 5 + uint64_t(ReadU16(p + 3));
    default:
        // OP_RESET, OP_CLEAR, OP_BLIT, and every byte that is no opcode.
        return 1;
    }
}

void AppendCommandBytes(const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        if (discardLeft > 0) {
            const size_t skip = size_t(std::min<uint64_t>(discardLeft, count));
            discardLeft -= skip;
            bytes += skip;
            count -= skip;
            continue;
        }
        const size_t taken = BufferSomeBytes(bytes, count);
        bytes += taken;
        count -= taken;
    }
}

size_t PendingCommandBytes()
{
    return buffer.size();
}

void SetCommandBufferBound(size_t bytes)
{
    bound = std::max<size_t>(bytes, 5);
}

const uint8_t* CommandBytes()
{
    return buffer.data();
}

size_t CommandByteCount()
{
    return buffer.size();
}

void ConsumeCommandBytes(size_t count)
{
    buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(count));
    frontier -= std::min(frontier, count);
    if (buffer.capacity() >= kShrinkFrom && buffer.size() < buffer.capacity() / 4) {
        buffer.shrink_to_fit();
    }
}

void EmptyCommandBuffer()
{
    std::vector<uint8_t>().swap(buffer);
    frontier = 0;
    discardLeft = 0;
}
