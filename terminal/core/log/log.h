// The diagnostic log on standard output: each call is one entry, written byte for byte as
// given. In the terminal the entries go through a writer thread, so the frame loop never
// waits for whoever reads them, and a frame writes a bounded number of them: the rest are
// counted and reported by one line when the next frame starts. qvrender and the tests write
// every entry at once, as it comes.
#pragma once
#include <cstddef>
#include <cstdint>

// Entries one frame writes before the rest are left out.
constexpr uint32_t kLogEntriesPerFrame = 100;

// One entry, formatted as printf would.
[[gnu::format(printf, 1, 2)]] void LogPrint(const char* format, ...);
// One entry of count bytes, which may hold any byte.
void LogBytes(const char* bytes, size_t count);

struct LogWriter;
// From now on entries go to writer's queue (nullptr, the default: straight to stdout).
void WriteLogThrough(LogWriter* writer);

// From now on a frame writes at most entries of them (0, the default: no bound).
void BoundLogPerFrame(uint32_t entries);

// A new frame: the line "<n> log lines left out" when entries were left out since the last
// one (on a line of its own), and a fresh count.
void StartLogFrame();

// Entries left out since the last report; for tests.
uint64_t LogEntriesLeftOut();
