#include "check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "quorvane_protocol.h"
#include "stream/bitmap_store.h"
#include "stream/command_length.h"
#include "stream/interpreter.h"

namespace {

constexpr uint8_t kLastChannel = 3;
constexpr uint8_t kLastWaveform = WAVE_NOISE;

constexpr const char* OpcodeName(uint8_t opcode)
{
    switch (opcode) {
    case OP_RESET: return "OP_RESET";
    case OP_SELECT_BITMAP: return "OP_SELECT_BITMAP";
    case OP_LOAD_BITMAP: return "OP_LOAD_BITMAP";
    case OP_CLEAR: return "OP_CLEAR";
    case OP_RESIZE: return "OP_RESIZE";
    case OP_SCALE: return "OP_SCALE";
    case OP_COLOR: return "OP_COLOR";
    case OP_MOVE: return "OP_MOVE";
    case OP_AUDIO_MASTER: return "OP_AUDIO_MASTER";
    case OP_LINE: return "OP_LINE";
    case OP_RECT: return "OP_RECT";
    case OP_ELLIPSE: return "OP_ELLIPSE";
    case OP_BLIT: return "OP_BLIT";
    case OP_TEXT: return "OP_TEXT";
    case OP_TONE: return "OP_TONE";
    case OP_VOLUME: return "OP_VOLUME";
    case OP_FRAME_BEGIN: return "OP_FRAME_BEGIN";
    case OP_FRAME_END: return "OP_FRAME_END";
    case OP_INPUT_ON: return "OP_INPUT_ON";
    case OP_INPUT_OFF: return "OP_INPUT_OFF";
    default: return nullptr;
    }
}

// The opcodes (not the hello byte) in a table: the scan over skipped bytes is the hot loop.
constexpr std::array<bool, 256> OpcodeTable()
{
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[size_t(byte)] = OpcodeName(uint8_t(byte)) != nullptr;
    }
    return table;
}

constexpr std::array<bool, 256> kIsOpcode = OpcodeTable();

// The hello byte only means something as the stream's very first byte.
bool StartsCommand(uint8_t byte, uint64_t offset)
{
    return kIsOpcode[byte] || (byte == OP_HELLO && offset == 0);
}

// The font draws a cell for 32 to 127 (127 is its house); 0x0A is a line break, not a cell.
bool DrawsBlank(uint8_t byte)
{
    return byte != 0x0A && (byte < 32 || byte > 127);
}

void Report(StreamCheck& check, uint64_t offset, const std::string& message)
{
    ++check.findings;
    if (check.sink) {
        check.sink(Finding{offset, message});
    }
}

// Adds count bytes that follow each other in the stream, the first at offset.
void AddToRun(ByteRun& run, uint64_t offset, const uint8_t* bytes, size_t count)
{
    if (run.count == 0) {
        run.offset = offset;
    }
    if (run.count < ByteRun::kShown) {
        const size_t room = ByteRun::kShown - size_t(run.count);
        std::copy_n(bytes, std::min(room, count), run.first + run.count);
    }
    run.count += count;
}

// Takes the bytes up to the next that starts a command; returns how many that was.
size_t TakeSkippedBytes(StreamCheck& check, const uint8_t* bytes, size_t count)
{
    size_t taken = 0;
    while (taken < count && !StartsCommand(bytes[taken], check.offset + taken)) {
        ++taken;
    }
    AddToRun(check.skipped, check.offset, bytes, taken);
    check.offset += taken;
    return taken;
}

// "3 bytes ...: 64 65 0C "de."" with at most kShown bytes spelled out.
std::string DescribeRun(const ByteRun& run, const char* one, const char* many)
{
    const size_t shown = size_t(std::min<uint64_t>(run.count, ByteRun::kShown));
    std::string hex;
    std::string text;
    char digits[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(digits, sizeof digits, "%02X ", run.first[i]);
        hex += digits;
        text += run.first[i] >= 32 && run.first[i] < 127 ? char(run.first[i]) : '.';
    }
    hex.pop_back();
    const std::string more = run.count > shown ? " ..." : "";
    return std::to_string(run.count) + (run.count == 1 ? one : many) + hex + more + " \"" + text + "\"" + more;
}

// Reports the run, if any, and starts it afresh.
void CloseRun(StreamCheck& check, ByteRun& run, const char* one, const char* many)
{
    if (run.count > 0) {
        Report(check, run.offset, DescribeRun(run, one, many));
        run.count = 0;
    }
}

void CloseSkippedRun(StreamCheck& check)
{
    CloseRun(check, check.skipped, " byte that is no command, skipped: ", " bytes that are no command, skipped: ");
}

void CloseBlankRun(StreamCheck& check)
{
    CloseRun(check, check.blank, " OP_TEXT byte drawn as a blank cell: ", " OP_TEXT bytes drawn as blank cells: ");
}

std::string BitmapSize(const uint8_t* header)
{
    return std::to_string(ReadU16(header + 1)) + "x" + std::to_string(ReadU16(header + 3));
}

// Known as soon as the header is in: the terminal drops such a load as its bytes arrive.
void CheckLoadLength(StreamCheck& check)
{
    if (check.length > kCommandBufferBound) {
        check.dropped = true;
        Report(check, check.commandOffset,
               "OP_LOAD_BITMAP of " + BitmapSize(check.header) + " is " + std::to_string(check.length) +
                   " bytes, above the command buffer's bound of " + std::to_string(kCommandBufferBound) + ": dropped");
    }
}

// A load replaces what its id held, so only the difference counts against the store's bound.
void StoreLoad(StreamCheck& check)
{
    const uint64_t size = check.length - 5;
    const uint64_t total = check.storedBytes - check.bitmapBytes[check.selectedBitmap] + size;
    if (total > kBitmapStoreBound) {
        Report(check, check.commandOffset,
               "OP_LOAD_BITMAP of " + BitmapSize(check.header) + " into id " + std::to_string(check.selectedBitmap) +
                   " refused: the bitmaps would hold " + std::to_string(total) + " bytes, above their bound of " +
                   std::to_string(kBitmapStoreBound));
        return;
    }
    check.storedBytes = total;
    check.bitmapBytes[check.selectedBitmap] = size;
}

void CheckChannel(StreamCheck& check, const char* name)
{
    if (check.header[1] > kLastChannel) {
        Report(check, check.commandOffset,
               std::string(name) + " channel " + std::to_string(check.header[1]) + " is above 3: ignored");
    }
}

void CheckTone(StreamCheck& check)
{
    CheckChannel(check, "OP_TONE");
    if (check.header[2] > kLastWaveform) {
        Report(check, check.commandOffset,
               "OP_TONE waveform " + std::to_string(check.header[2]) + " is above 4: silent");
    }
}

// The command has all its bytes: what it does to the state later findings depend on.
void FinishCommand(StreamCheck& check)
{
    const uint8_t* header = check.header;
    switch (header[0]) {
    case OP_RESET: check.selectedBitmap = 0; break;
    case OP_SELECT_BITMAP: check.selectedBitmap = header[1]; break;
    case OP_SCALE:
        if (header[1] == 0) {
            Report(check, check.commandOffset, "OP_SCALE 0 is taken as 1");
        }
        break;
    case OP_LOAD_BITMAP:
        if (!check.dropped) {
            StoreLoad(check);
        }
        break;
    case OP_TEXT: CloseBlankRun(check); break;
    case OP_TONE: CheckTone(check); break;
    case OP_VOLUME: CheckChannel(check, "OP_VOLUME"); break;
    default: break;
    }
    check.headerCount = 0;
    check.length = 0;
    check.dropped = false;
}

// Takes one header byte of a command; its length is known once CommandLength can tell it.
void TakeHeaderByte(StreamCheck& check, uint8_t byte)
{
    if (check.headerCount == 0) {
        CloseSkippedRun(check);
        check.commandOffset = check.offset;
    }
    ++check.offset;
    check.header[check.headerCount++] = byte;
    check.length = CommandLength(check.header, check.headerCount);
    check.seen = check.headerCount;
    if (check.length != 0 && check.header[0] == OP_LOAD_BITMAP) {
        CheckLoadLength(check);
    }
}

// Takes what it can of the command's payload; returns how many bytes that was.
size_t TakePayload(StreamCheck& check, const uint8_t* bytes, size_t count)
{
    const size_t take = size_t(std::min<uint64_t>(count, check.length - check.seen));
    if (check.header[0] == OP_TEXT) {
        for (size_t i = 0; i < take; ++i) {
            if (DrawsBlank(bytes[i])) {
                AddToRun(check.blank, check.offset + i, bytes + i, 1);
            } else {
                CloseBlankRun(check);
            }
        }
    }
    check.seen += take;
    check.offset += take;
    return take;
}

}  // namespace

void CheckBytes(StreamCheck& check, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        size_t taken = 1;
        if (check.headerCount == 0 && !StartsCommand(bytes[0], check.offset)) {
            taken = TakeSkippedBytes(check, bytes, count);
        } else if (check.length == 0 || check.headerCount < std::min<uint64_t>(check.length, 5)) {
            // The first five bytes (fewer for a shorter command) hold every field checked.
            TakeHeaderByte(check, bytes[0]);
        } else {
            taken = TakePayload(check, bytes, count);
        }
        if (check.length != 0 && check.seen == check.length) {
            FinishCommand(check);
        }
        bytes += taken;
        count -= taken;
    }
}

void EndCheck(StreamCheck& check)
{
    CloseSkippedRun(check);
    CloseBlankRun(check);
    if (check.headerCount == 0) {
        return;
    }
    // Only commands longer than one byte can be pending, and each of those has a name.
    const std::string name = OpcodeName(check.header[0]);
    const std::string of = check.length == 0 ? "" : " of " + std::to_string(check.length);
    Report(check, check.commandOffset,
           name + " cut short by the end of the stream after " + std::to_string(check.seen) + of + " bytes: not run");
    check.headerCount = 0;
    check.length = 0;
}
