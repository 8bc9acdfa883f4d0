#include "log/log_writer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

struct LogWriter {
    std::mutex lock;
    std::condition_variable changed;  // bytes were queued, or a chunk was written
    std::string queued;
    bool writing = false;
    LogOutput output = nullptr;
    LogWriter* next = nullptr;  // the writer started before this one
};

namespace {

constexpr unsigned kExitGraceMs = 1000;

// Every writer started, newest first, for the flush at exit.
std::atomic<LogWriter*> started{nullptr};

// The thread: takes everything queued in one chunk and writes it outside the lock. It never
// allocates after its first chunk, so a fork in another thread cannot inherit a held heap lock.
void WriteQueued(LogWriter* w)
{
    std::string chunk;
    std::unique_lock<std::mutex> hold(w->lock);
    for (;;) {
        w->changed.wait(hold, [w] { return !w->queued.empty(); });
        chunk.swap(w->queued);
        w->writing = true;
        hold.unlock();
        w->output(chunk.data(), chunk.size());
        chunk.clear();
        hold.lock();
        w->writing = false;
        w->changed.notify_all();
    }
}

void FlushAtExit()
{
    for (LogWriter* w = started.load(); w != nullptr; w = w->next) {
        AwaitLogWritten(*w, kExitGraceMs);
    }
}

}  // namespace

LogWriter* StartLogWriter(LogOutput output)
{
    auto* writer = new LogWriter;
    writer->output = output;
    writer->queued.reserve(kLogQueueBound);
    std::thread(WriteQueued, writer).detach();
    writer->next = started.load();
    if (writer->next == nullptr) {
        std::atexit(FlushAtExit);
    }
    started.store(writer);
    return writer;
}

bool OfferLogBytes(LogWriter& writer, const char* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> hold(writer.lock);
        if (writer.queued.size() + count > kLogQueueBound) {
            return false;
        }
        writer.queued.append(bytes, count);
    }
    writer.changed.notify_all();
    return true;
}

bool AwaitLogWritten(LogWriter& writer, unsigned milliseconds)
{
    std::unique_lock<std::mutex> hold(writer.lock);
    return writer.changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                   [&writer] { return writer.queued.empty() && !writer.writing; });
}
