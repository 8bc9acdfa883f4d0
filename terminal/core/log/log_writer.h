// The log's way to standard output in the terminal: a bounded queue that a writer thread
// drains. Handing bytes over never waits; when the reader is so far behind that the queue is
// full, the bytes are refused instead.
#pragma once
#include <cstddef>

// Bytes a queue holds at most, besides the chunk its thread is writing.
constexpr size_t kLogQueueBound = 64 * 1024;

// The thread's output: writes all of the bytes, waiting for the reader as long as it takes.
using LogOutput = void (*)(const char* bytes, size_t count);

struct LogWriter;

// A queue and its thread writing to output. Never freed: at exit the thread may still be
// blocked in a write nobody reads. At exit whatever is still queued gets a moment to be
// written; a reader that takes nothing does not hold the exit up.
LogWriter* StartLogWriter(LogOutput output);

// Queues the bytes for the thread; false, with nothing queued, when they do not fit.
bool OfferLogBytes(LogWriter& writer, const char* bytes, size_t count);

// Waits at most milliseconds for the thread to have written everything queued; true if it has.
bool AwaitLogWritten(LogWriter& writer, unsigned milliseconds);
