// The pass: runs the complete commands the intake buffered, in order, all of them or as many
// as a work budget allows; the rest waits for the next pass. An incomplete command waits, with
// everything behind it, for the pass after its last byte arrives.
#include "stream/interpreter.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "audio/psg.h"
#include "input/input_events.h"
#include "log/log.h"
#include "raster/font.h"
#include "raster/raster.h"
#include "stream/bitmap_store.h"
#include "seams/window.h"
#include "stream/command_buffer.h"
#include "stream/command_cost.h"
#include "stream/command_length.h"
#include "stream/graphics_state.h"
#include "stream/intake.h"
#include "stream/work_clock.h"
#include "quorvane_protocol.h"

namespace {

// p points at the opcode in every function below; the command has all its bytes.

void SelectBitmap(const uint8_t* p)
{
    Graphics.selectedBitmap = p[1];
}

// Only a stored bitmap is logged as loaded: the store has already said why it refused one.
void LogLoad(uint32_t id, uint16_t width, uint16_t height)
{
    LogPrint("Load Bitmap %d WIDTH %d HEIGHT %d SIZE %d", int(id), int(width), int(height),
             int(uint64_t(width) * height * 4));
}

void LoadBitmap(const uint8_t* p)
{
    const uint16_t width = ReadU16(p + 1);
    const uint16_t height = ReadU16(p + 3);
    if (StoreBitmap(Graphics.selectedBitmap, width, height, p + 5)) {
        LogLoad(Graphics.selectedBitmap, width, height);
    }
}

// A load whose pixels arrived outside the buffer: they move into the store without a copy, and
// the storage they replace is kept for the next such load.
void LoadStagedBitmap(const uint8_t* p, std::vector<uint8_t>& pixels)
{
    const uint16_t width = ReadU16(p + 1);
    const uint16_t height = ReadU16(p + 3);
    const bool stored = AdoptBitmap(Graphics.selectedBitmap, width, height, pixels);
    RecycleLoadStorage(pixels);
    if (stored) {
        LogLoad(Graphics.selectedBitmap, width, height);
    }
}

void Resize(const uint8_t* p)
{
    // Returns with Frame re-created at the size the window got: later commands draw into it.
    ResizeWindow(ReadU16(p + 1), ReadU16(p + 3));
}

void Scale(const uint8_t* p)
{
    SetDisplayScale(p[1] == 0 ? 1 : p[1]);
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
    LogPrint("Channel %d WAVEFORM %d FREQ %d\n", int(channel), int(waveform), int(frequency));
}

void Volume(const uint8_t* p)
{
    const uint8_t channel = p[1];
    const uint8_t volume = p[2];
    if (channel < kPsgChannels) {
        Channels[channel].volume.store(volume, std::memory_order_relaxed);
    }
    LogPrint("CHANNE %d VOLUME %d\n", int(channel), int(volume));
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
    case OP_INPUT_ON: StartInputEvents(); break;
    case OP_INPUT_OFF: StopInputEvents(); break;
    default: break;  // OP_HELLO and every byte that is no opcode: one byte, no effect.
    }
}

// Executes the command at offset of the buffer; returns the bytes it occupies there.
size_t ExecuteAt(size_t offset)
{
    const uint8_t* p = CommandBytes() + offset;
    std::vector<uint8_t> staged;
    if (TakeStagedPixels(offset, staged)) {
        LoadStagedBitmap(p, staged);
        return 5;
    }
    Execute(p);
    return size_t(CommandLength(p, CompleteCommandBytes() - offset));
}

// Reads the clock only once the estimated work since the last reading is worth it.
struct WorkMeter {
    int64_t start;
    int64_t budget;
    uint64_t sinceCheck;
};

bool BudgetSpent(WorkMeter& meter, uint64_t cost)
{
    meter.sinceCheck += cost;
    if (meter.sinceCheck < WorkCheckInterval()) {
        return false;
    }
    meter.sinceCheck = 0;
    return WorkClockNow() - meter.start >= meter.budget;
}

// Complete commands from the front, in order, while the meter (if any) allows; the executed
// bytes are then passed over once, not per command.
void Pass(WorkMeter* meter)
{
    size_t done = 0;
    while (done < RunnableCommandBytes()) {
        // Estimated before it runs: OP_RESIZE changes the framebuffer the estimate reads.
        const uint64_t cost = meter == nullptr ? 0 : CommandCost(CommandBytes() + done);
        done += ExecuteAt(done);
        if (meter != nullptr && BudgetSpent(*meter, cost)) {
            break;
        }
    }
    RetireCommands(done);
}

}  // namespace

void InterpretCommands()
{
    Pass(nullptr);
}

void InterpretCommandsWithin(int64_t& budgetNs)
{
    if (budgetNs <= 0 || !CommandsWaiting()) {
        return;
    }
    WorkMeter meter{WorkClockNow(), budgetNs, 0};
    Pass(&meter);
    budgetNs = std::max<int64_t>(0, budgetNs - (WorkClockNow() - meter.start));
}

void ResetGraphicsState()
{
    ResetGraphicsFields();
    for (PsgChannel& channel : Channels) {
        ResetPsgChannel(channel);
    }
    ResetIntake();
}
