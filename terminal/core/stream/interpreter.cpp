// The intake and the pass. Bytes from the program are buffered up to a bound; a command too
// long for it (a huge OP_LOAD_BITMAP) is skipped as its bytes arrive, so the stream stays in step
// and memory stays flat. One pass runs every complete command, in order; an incomplete one waits,
// with everything behind it, for the frame in which its last byte arrives.
#include "stream/interpreter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

#include "audio/psg.h"
#include "raster/font.h"
#include "raster/raster.h"
#include "stream/bitmap_store.h"
#include "seams/window.h"
#include "stream/command_buffer.h"
#include "stream/command_length.h"
#include "stream/graphics_state.h"
#include "quorvane_protocol.h"

namespace {

// p points at the opcode in every function below; the command has all its bytes.

void SelectBitmap(const uint8_t* p)
{
    Graphics.selectedBitmap = p[1];
}

void LoadBitmap(const uint8_t* p)
{
    const uint16_t width = ReadU16(p + 1);
    const uint16_t height = ReadU16(p + 3);
    const uint32_t id = Graphics.selectedBitmap;
    StoreBitmap(id, width, height, p + 5);
    std::printf("Load Bitmap %d WIDTH %d HEIGHT %d SIZE %d", int(id), int(width), int(height),
                int(uint64_t(width) * height * 4));
}

void Resize(const uint8_t* p)
{
    // Returns with Frame re-created at the size the window got: later commands draw into it.
    ResizeWindow(ReadU16(p + 1), ReadU16(p + 3));
}

void Scale(const uint8_t* p)
{
    Graphics.displayScale = p[1] == 0 ? 1 : p[1];
}

void Color(const uint8_t* p)
{
    Graphics.drawColor = ReadU32(p + 1);
}

void Move(const uint8_t* p)
{
    Graphics.penX = ReadI16(p + 1);
    Graphics.penY = ReadI16(p + 3);
}

void AudioMaster(const uint8_t* p)
{
    // The audio thread reads these while we write: one whole store each.
    Graphics.masterVolume.store(ReadU16(p + 1), std::memory_order_relaxed);
    Graphics.pitch.store(ReadU16(p + 3), std::memory_order_relaxed);
}

void Line(const uint8_t* p)
{
    DrawLine(Graphics.penX, Graphics.penY, ReadI16(p + 1), ReadI16(p + 3), Graphics.drawColor);
}

void Rect(const uint8_t* p)
{
    FillRectangle(Graphics.penX, Graphics.penY, ReadU16(p + 1), ReadU16(p + 3), Graphics.drawColor);
}

void Ellipse(const uint8_t* p)
{
    FillEllipse(Graphics.penX, Graphics.penY, ReadU16(p + 1), ReadU16(p + 3), Graphics.drawColor);
}

void Text(const uint8_t* p)
{
    // Bytes 1 and 2 are reserved and ignored.
    DrawString(p + 5, ReadU16(p + 3));
}

void Tone(const uint8_t* p)
{
    const uint8_t channel = p[1];
    const uint8_t waveform = p[2];
    const uint16_t frequency = ReadU16(p + 3);
    if (channel < kPsgChannels) {
        // The mixer may see the new waveform with the old frequency for part of one buffer.
        Channels[channel].waveform.store(waveform, std::memory_order_relaxed);
        Channels[channel].frequency.store(frequency, std::memory_order_relaxed);
    }
    std::printf("Channel %d WAVEFORM %d FREQ %d\n", int(channel), int(waveform), int(frequency));
}

void Volume(const uint8_t* p)
{
    const uint8_t channel = p[1];
    const uint8_t volume = p[2];
    if (channel < kPsgChannels) {
        Channels[channel].volume.store(volume, std::memory_order_relaxed);
    }
    std::printf("CHANNE %d VOLUME %d\n", int(channel), int(volume));
}

void Execute(const uint8_t* p)
{
    switch (p[0]) {
    case OP_RESET: ResetGraphicsFields(); break;
    case OP_SELECT_BITMAP: SelectBitmap(p); break;
    case OP_LOAD_BITMAP: LoadBitmap(p); break;
    case OP_CLEAR: FillFramebuffer(Graphics.drawColor); break;
    case OP_RESIZE: Resize(p); break;
    case OP_SCALE: Scale(p); break;
    case OP_COLOR: Color(p); break;
    case OP_MOVE: Move(p); break;
    case OP_AUDIO_MASTER: AudioMaster(p); break;
    case OP_LINE: Line(p); break;
    case OP_RECT: Rect(p); break;
    case OP_ELLIPSE: Ellipse(p); break;
    case OP_BLIT: BlitBitmap(Graphics.selectedBitmap, Graphics.penX, Graphics.penY); break;
    case OP_TEXT: Text(p); break;
    case OP_TONE: Tone(p); break;
    case OP_VOLUME: Volume(p); break;
    default: break;  // OP_HELLO and every byte that is no opcode: one byte, no effect.
    }
}


// Every command in front of this offset has all its bytes; the one at it has not (or it is
// the end). Moving it as bytes arrive finds an oversized command before its bulk is buffered.
size_t frontier = 0;
// Bytes of a dropped command still to come; they are skipped, not buffered.
uint64_t discardLeft = 0;
size_t bound = kCommandBufferBound;

// Bytes copied per step, so an oversized command is found before much of it is copied.
constexpr size_t kAppendStep = size_t{1} << 20;

// The pending command at the frontier goes: its bytes so far now, the rest as they arrive.
void DropPendingCommand(uint64_t length, const char* why)
{
    const uint8_t opcode = CommandBytes()[frontier];
    discardLeft = length - (CommandByteCount() - frontier);
    TruncateCommandBytes(frontier);
    std::printf("Command 0x%02X of %llu bytes dropped: %s\n", opcode, (unsigned long long)length,
                why);
}

// Walks the frontier over every complete command, then deals with the pending one.
void AdvanceFrontier()
{
    const uint8_t* bytes = CommandBytes();
    const size_t count = CommandByteCount();
    while (frontier < count) {
        const size_t available = count - frontier;
        const uint64_t length = CommandLength(bytes + frontier, available);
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

// The bytes could not be buffered. Dropping the whole pending command keeps the stream in
// step when its length is known; with its header still incomplete only the bytes can go.
size_t DropForLackOfMemory(size_t take)
{
    const size_t available = CommandByteCount() - frontier;
    const uint64_t length = available == 0 ? 0 : CommandLength(CommandBytes() + frontier, available);
    if (length != 0) {
        DropPendingCommand(length, "out of memory");
        return 0;
    }
    std::printf("Command buffer out of memory: %llu bytes dropped\n", (unsigned long long)take);
    return take;
}

size_t RoomUnderBound()
{
    return bound - std::min(bound, CommandByteCount());
}

// Copies at most one step of bytes that fit under the bound; returns how many it took.
size_t BufferSomeBytes(const uint8_t* bytes, size_t count)
{
    if (RoomUnderBound() == 0) {
        // Only complete commands can stand in front of a pending one that fits: run them.
        InterpretCommands();
    }
    const size_t take = std::min({count, RoomUnderBound(), kAppendStep});
    if (take == 0) {
        // Only when the bound was lowered below a command already waiting; never loop on it.
        std::printf("Command buffer full: %llu bytes dropped\n", (unsigned long long)count);
        return count;
    }
    try {
        StoreCommandBytes(bytes, take, bound);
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
    return CommandByteCount();
}

void SetCommandBufferBound(size_t bytes)
{
    bound = std::max<size_t>(bytes, 5);
}

void InterpretCommands()
{
    const uint8_t* bytes = CommandBytes();
    const size_t count = CommandByteCount();
    size_t i = 0;
    while (i < count) {
        const uint64_t length = CommandLength(bytes + i, count - i);
        if (length == 0 || length > count - i) {
            break;
        }
        Execute(bytes + i);
        i += size_t(length);
    }
    // The unconsumed tail moves to the front once per pass, not once per command.
    if (i > 0) {
        ConsumeCommandBytes(i);
        frontier -= std::min(frontier, i);
    }
}

void ResetGraphicsState()
{
    ResetGraphicsFields();
    for (PsgChannel& channel : Channels) {
        ResetPsgChannel(channel);
    }
    EmptyCommandBuffer();
    frontier = 0;
    discardLeft = 0;
}
