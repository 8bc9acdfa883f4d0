/*
 * Plays the child's side of the seam from the one FakeChild record, which holds both what a test
 * scripts and what the calls leave behind. StartChild sets the pipe and running flags from the
 * scripted launch result. The two flags then change separately, so output can still be read after
 * ChildHasEnded or EndChildTree, until CloseChildPipes. Both reading functions filter one shared
 * chunk queue by stream and FrameCounter.
 */
#include "fake_child.h"

#include <algorithm>
#include <cstring>

#include "console/command_lifecycle.h"

FakeChildRecord FakeChild;

namespace {

bool Readable(const FakeChunk& chunk, ChildStream stream)
{
    return chunk.stream == stream && chunk.frame <= FrameCounter;
}

// The first readable chunk of stream, or the end of the queue.
std::deque<FakeChunk>::iterator ReadyChunk(ChildStream stream)
{
    // Chunks still waiting for their frame are passed over, so a later entry that is already due
    // is read first.
    return std::find_if(FakeChild.chunks.begin(), FakeChild.chunks.end(),
                        [stream](const FakeChunk& c) { return Readable(c, stream); });
}

}  // namespace

void ScriptChunk(uint32_t frame, ChildStream stream, std::string bytes)
{
    FakeChild.chunks.push_back({frame, stream, std::move(bytes)});
}

LaunchResult StartChild(const std::string& line, const std::string& directory)
{
    FakeChild.launches.push_back({line, directory});
    FakeChild.pipesOpen = FakeChild.launchResult != LaunchResult::RunFailed;
    FakeChild.running = FakeChild.launchResult == LaunchResult::Started;
    return FakeChild.launchResult;
}

int64_t ChildBytesAvailable(ChildStream stream)
{
    if (!FakeChild.pipesOpen) {
        return -1;
    }
    if (stream == ChildStream::Output && FakeChild.floodOutput) {
        return 65536;
    }
    int64_t total = 0;
    // The sum can exceed what one read returns: ready chunks of 3 and 5 bytes report 8, but
    // ReadChild gives 3, then 5.
    for (const FakeChunk& chunk : FakeChild.chunks) {
        if (Readable(chunk, stream)) {
            total += int64_t(chunk.bytes.size());
        }
    }
    return total;
}

int64_t ReadChild(ChildStream stream, uint8_t* buffer, uint32_t capacity)
{
    if (!FakeChild.pipesOpen || FakeChild.readsFail) {
        return -1;
    }
    if (stream == ChildStream::Output && FakeChild.floodOutput) {
        std::memset(buffer, FakeChild.floodByte, capacity);
        FakeChild.floodBytesRead += capacity;
        return capacity;
    }
    auto chunk = ReadyChunk(stream);
    if (chunk == FakeChild.chunks.end()) {
        return 0;
    }
    const size_t count = std::min<size_t>(capacity, chunk->bytes.size());
    std::memcpy(buffer, chunk->bytes.data(), count);
    chunk->bytes.erase(0, count);
    if (chunk->bytes.empty()) {
        FakeChild.chunks.erase(chunk);
    }
    return int64_t(count);
}

void WriteChildInput(const uint8_t* bytes, uint32_t count)
{
    FakeChild.input.append(reinterpret_cast<const char*>(bytes), count);
    ++FakeChild.inputWrites;
}

int64_t WriteChildInputNow(const uint8_t* bytes, uint32_t count)
{
    if (!FakeChild.pipesOpen || FakeChild.inputClosed) {
        return -1;
    }
    // With room for 4, a write of 10 stores 4 and returns 4; the next returns 0, not the -1 of a
    // closed input.
    const uint32_t taken = std::min(count, FakeChild.inputRoom);
    FakeChild.inputRoom -= taken;
    FakeChild.input.append(reinterpret_cast<const char*>(bytes), taken);
    ++FakeChild.inputWrites;
    return taken;
}

bool ChildHasEnded()
{
    if (!FakeChild.running || FrameCounter < FakeChild.exitFrame) {
        return false;
    }
    // Clearing the flag makes the end show up in one call per launch.
    FakeChild.running = false;
    return true;
}

void EndChildTree()
{
    ++FakeChild.treeEnds;
    FakeChild.running = false;
}

void CloseChildPipes()
{
    ++FakeChild.pipeCloses;
    FakeChild.pipesOpen = false;
}
