// The intake. Bytes from the program are buffered up to a bound; a command too long for it (a
// huge OP_LOAD_BITMAP) is skipped as its bytes arrive, so the stream stays in step and memory
// stays flat. A large load that arrives in pieces is staged: its pixels go straight into their
// own storage and the buffer keeps only its header. Staged bytes count as buffered for the
// bound, so passes are forced at the same commands whether a load is staged or not.
// A synchronized frame is held back until its end has arrived; released whole, it is marked so
// that nothing of it is presented before all of it has run.
#include "stream/intake.h"

#include <algorithm>
#include <deque>
#include <new>

#include "log/log.h"
#include "stream/command_buffer.h"
#include "stream/command_length.h"
#include "stream/interpreter.h"
#include "quorvane_protocol.h"

namespace {

constexpr size_t kLoadHeaderBytes = 5;

// Its storage is filled only as bytes arrive. It is reserved whole up to a full-screen
// picture's size; a larger one grows by doubling, so a bare header never reserves much.
struct StagedLoad {
    size_t offset;  // of its header in the command buffer
    std::vector<uint8_t> pixels;
    size_t size;
};

// Every command in front of this offset has all its bytes; the one at it has not (or it is
// the end). Moving it as bytes arrive finds an oversized command before its bulk is buffered.
size_t frontier = 0;
// Bytes of a dropped command still to come; they are skipped, not buffered.
uint64_t discardLeft = 0;
size_t bound = kCommandBufferBound;
size_t stageFrom = kStagedLoadFrom;
// In stream order; only the last one can still be filling.
std::deque<StagedLoad> staged;
size_t stagedBytes = 0;
std::vector<uint8_t> spare;

// A synchronized frame whose end has not arrived: the commands from heldFrom on wait.
bool holding = false;
size_t heldFrom = 0;
// Frames released for the pass, in stream order: from their begin to just after their end.
struct FrameSpan {
    size_t begin;
    size_t end;
    bool started;  // the pass has run part of it
};
std::deque<FrameSpan> frames;

// Staged storage reserved at once: a 1920 x 1080 picture fits.
constexpr size_t kStageReserve = size_t{8} << 20;

// Bytes copied per step, so an oversized command is found before much of it is copied.
constexpr size_t kAppendStep = size_t{1} << 20;

bool Staging()
{
    return !staged.empty() && staged.back().pixels.size() < staged.back().size;
}

size_t BufferedBytes()
{
    return CommandByteCount() + stagedBytes;
}

size_t RoomUnderBound()
{
    return bound - std::min(bound, BufferedBytes());
}

// The frontier passes a complete command: frame markers open and close the held frame. A
// begin inside a frame and an end outside one are one byte without effect.
void NoteFrameMarker(uint8_t opcode)
{
    if (opcode == OP_FRAME_BEGIN && !holding) {
        holding = true;
        heldFrom = frontier;
    } else if (opcode == OP_FRAME_END && holding) {
        frames.push_back({heldFrom, frontier + 1, false});
        holding = false;
    }
}

// The held frame filled the buffer to its bound: waiting longer would stall the stream, so
// what came of it runs, still presented only once it has all run; the rest of it runs as it
// comes, and its end, when it arrives, is without effect.
void BreakHeldFrame()
{
    if (!holding) {
        return;
    }
    LogPrint(
        "Synchronized frame reached the command buffer bound before its end: "
        "%llu bytes run without waiting for it\n",
        (unsigned long long)(frontier - heldFrom));
    frames.push_back({heldFrom, frontier, false});
    holding = false;
}

size_t Runnable()
{
    return holding ? heldFrom : frontier;
}

// The pending command at the frontier goes: its bytes so far now (staged ones too), the rest
// as they arrive.
void DropPendingCommand(uint64_t length, const char* why)
{
    const uint8_t opcode = CommandBytes()[frontier];
    uint64_t received = CommandByteCount() - frontier;
    if (Staging()) {
        received += staged.back().pixels.size();
        stagedBytes -= staged.back().pixels.size();
        staged.pop_back();
    }
    discardLeft = length - received;
    TruncateCommandBytes(frontier);
    LogPrint("Command 0x%02X of %llu bytes dropped: %s\n", opcode, (unsigned long long)length, why);
}

std::vector<uint8_t> LoadStorage(size_t size)
{
    std::vector<uint8_t> storage;
    if (spare.capacity() >= size && spare.capacity() / 2 <= size) {
        storage.swap(spare);
        storage.clear();
    }
    storage.reserve(std::min(size, kStageReserve));
    return storage;
}

// The load pending at the frontier takes its pixels outside the buffer from here on; without
// memory for them it simply stays buffered.
void StartStaging(uint64_t length)
{
    const size_t size = size_t(length) - kLoadHeaderBytes;
    try {
        staged.push_back({frontier, LoadStorage(size), size});
    } catch (const std::bad_alloc&) {
        return;
    }
    StagedLoad& load = staged.back();
    const size_t pixelsStart = frontier + kLoadHeaderBytes;
    load.pixels.insert(load.pixels.end(), CommandBytes() + pixelsStart, CommandBytes() + CommandByteCount());
    stagedBytes += load.pixels.size();
    TruncateCommandBytes(pixelsStart);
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
            } else if (bytes[frontier] == OP_LOAD_BITMAP && length - kLoadHeaderBytes >= stageFrom) {
                StartStaging(length);
            }
            return;
        }
        NoteFrameMarker(bytes[frontier]);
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
    LogPrint("Command buffer out of memory: %llu bytes dropped\n", (unsigned long long)take);
    return take;
}

// Pixels of the load being staged; its header counts as complete once the last one is in.
size_t StageBytes(const uint8_t* bytes, size_t take)
{
    StagedLoad& load = staged.back();
    take = std::min(take, load.size - load.pixels.size());
    if (load.pixels.size() + take > load.pixels.capacity()) {
        try {
            load.pixels.reserve(std::min(load.size, 2 * load.pixels.capacity() + take));
        } catch (const std::bad_alloc&) {
            DropPendingCommand(kLoadHeaderBytes + load.size, "out of memory");
            return 0;
        }
    }
    load.pixels.insert(load.pixels.end(), bytes, bytes + take);
    stagedBytes += take;
    if (load.pixels.size() == load.size) {
        frontier += kLoadHeaderBytes;
    }
    return take;
}

// Copies at most one step of bytes that fit under the bound; returns how many it took.
size_t BufferSomeBytes(const uint8_t* bytes, size_t count)
{
    if (RoomUnderBound() == 0) {
        // Only complete commands can stand in front of a pending one that fits: run them.
        BreakHeldFrame();
        InterpretCommands();
    }
    const size_t take = std::min({count, RoomUnderBound(), kAppendStep});
    if (take == 0) {
        // Only when the bound was lowered below a command already waiting; never loop on it.
        LogPrint("Command buffer full: %llu bytes dropped\n", (unsigned long long)count);
        return count;
    }
    if (Staging()) {
        return StageBytes(bytes, take);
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

// Bytes of complete commands the pass may run, their staged pixels included. A held frame
// does not count: it waits for more of the stream, not for the pass.
size_t WaitingBytes()
{
    size_t waiting = Runnable();
    for (const StagedLoad& load : staged) {
        if (load.offset < Runnable()) {
            waiting += load.pixels.size();
        }
    }
    return waiting;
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
    // A full buffer takes nothing more: a frame that filled it must not wait for its end.
    if (RoomUnderBound() == 0) {
        BreakHeldFrame();
    }
}

size_t CommandIntakeRoom()
{
    if (WaitingBytes() >= kIntakeBacklog) {
        return 0;
    }
    // With no complete command waiting the pending one alone is below the bound: never 0.
    return RoomUnderBound();
}

size_t PendingCommandBytes()
{
    return BufferedBytes();
}

bool CommandsWaiting()
{
    return Runnable() > 0;
}

void EndCommandStream()
{
    holding = false;
}

bool FramePartlyRun()
{
    return !frames.empty() && frames.front().started;
}

void SetCommandBufferBound(size_t bytes)
{
    bound = std::max<size_t>(bytes, 5);
}

void SetStagedLoadFrom(size_t pixelBytes)
{
    stageFrom = pixelBytes;
}

size_t CompleteCommandBytes()
{
    return frontier;
}

size_t RunnableCommandBytes()
{
    return Runnable();
}

bool TakeStagedPixels(size_t offset, std::vector<uint8_t>& pixels)
{
    if (staged.empty() || staged.front().offset != offset || offset >= frontier) {
        return false;
    }
    pixels.swap(staged.front().pixels);
    stagedBytes -= pixels.size();
    staged.pop_front();
    return true;
}

void RecycleLoadStorage(std::vector<uint8_t>& pixels)
{
    if (!pixels.empty()) {
        spare.swap(pixels);
    }
}

void RetireCommands(size_t count)
{
    ConsumeCommandBytes(count);
    frontier -= std::min(frontier, count);
    heldFrom -= std::min(heldFrom, count);
    for (StagedLoad& load : staged) {
        load.offset -= count;
    }
    while (!frames.empty() && frames.front().end <= count) {
        frames.pop_front();
    }
    for (FrameSpan& frame : frames) {
        frame.started = frame.started || frame.begin < count;
        frame.begin -= std::min(frame.begin, count);
        frame.end -= count;
    }
}

void ResetIntake()
{
    EmptyCommandBuffer();
    frontier = 0;
    discardLeft = 0;
    std::deque<StagedLoad>().swap(staged);
    stagedBytes = 0;
    std::vector<uint8_t>().swap(spare);
    holding = false;
    heldFrom = 0;
    std::deque<FrameSpan>().swap(frames);
}
