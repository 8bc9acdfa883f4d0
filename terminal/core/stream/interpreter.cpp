// One pass over the CommandBuffer: every complete command runs, in order; an incomplete one
// waits, with everything behind it, for the frame in which its last byte arrives.
#include "stream/interpreter.h"

#include <atomic>
#include <cstdio>

#include "audio/psg.h"
#include "platform/host.h"
#include "raster/font.h"
#include "raster/raster.h"
#include "stream/bitmap_store.h"
#include "stream/command_buffer.h"
#include "stream/graphics_state.h"
#include "stream/protocol.h"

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

}  // namespace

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
    }
}

void ResetGraphicsState()
{
    ResetGraphicsFields();
    for (PsgChannel& channel : Channels) {
        ResetPsgChannel(channel);
    }
    EmptyCommandBuffer();
}
