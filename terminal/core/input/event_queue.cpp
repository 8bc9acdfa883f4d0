#include "input/event_queue.h"

#include <algorithm>
#include <vector>

#include "seams/child.h"
#include "quorvane_protocol.h"

namespace {

constexpr size_t kRecord = kInputEventBytes;

// Whole records from the front; the first has sent of its bytes written already.
std::vector<uint8_t> queued;
size_t sent = 0;

// The first record that may still be merged or dropped: not one the program has begun.
size_t FirstUntouched()
{
    return sent > 0 ? kRecord : 0;
}

bool Mergeable(uint8_t type)
{
    return type == EVENT_POINTER_MOVED || type == EVENT_FRAME_PRESENTED;
}

// Keeps only the newest record of each mergeable type, in their places.
void MergeRecords()
{
    const size_t first = FirstUntouched();
    bool seen[256] = {};
    // Walked from the back, so the first record met of a type is its newest.
    size_t keep = queued.size();
    for (size_t at = queued.size(); at > first;) {
        at -= kRecord;
        const uint8_t type = queued[at];
        if (Mergeable(type) && seen[type]) {
            continue;
        }
        seen[type] = true;
        keep -= kRecord;
        std::copy_backward(queued.begin() + at, queued.begin() + at + kRecord, queued.begin() + keep + kRecord);
    }
    queued.erase(queued.begin() + first, queued.begin() + keep);
}

void MakeRoom()
{
    if (queued.size() + kRecord <= kEventQueueBytes) {
        return;
    }
    MergeRecords();
    if (queued.size() + kRecord > kEventQueueBytes) {
        const size_t first = FirstUntouched();
        queued.erase(queued.begin() + first, queued.begin() + first + kRecord);
    }
}

}  // namespace

void EncodeEvent(const EventRecord& event, uint8_t* out)
{
    const uint16_t x = uint16_t(event.x);
    const uint16_t y = uint16_t(event.y);
    const uint8_t bytes[kRecord] = {event.type, event.modifiers, uint8_t(event.code), uint8_t(event.code >> 8),
                                    uint8_t(x), uint8_t(x >> 8), uint8_t(y),          uint8_t(y >> 8)};
    std::copy(bytes, bytes + kRecord, out);
}

void QueueEvent(const EventRecord& event)
{
    if (queued.capacity() < kEventQueueBytes) {
        queued.reserve(kEventQueueBytes);
    }
    MakeRoom();
    queued.resize(queued.size() + kRecord);
    EncodeEvent(event, queued.data() + queued.size() - kRecord);
}

void SendQueuedEvents()
{
    while (sent < queued.size()) {
        const int64_t written = WriteChildInputNow(queued.data() + sent, uint32_t(queued.size() - sent));
        if (written < 0) {
            ResetEventQueue();
            return;
        }
        if (written == 0) {
            break;
        }
        sent += size_t(written);
    }
    // Whole records written leave; the rest of a partial one stays at the front.
    const size_t done = sent - sent % kRecord;
    queued.erase(queued.begin(), queued.begin() + done);
    sent -= done;
}

size_t QueuedEventBytes()
{
    return queued.size() - sent;
}

void DiscardQueuedEvents()
{
    queued.resize(std::min(queued.size(), FirstUntouched()));
}

void ResetEventQueue()
{
    std::vector<uint8_t>().swap(queued);
    sent = 0;
}
