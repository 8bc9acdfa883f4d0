// qvrender --check: reads a command stream and reports what the terminal would skip, ignore,
// cut or refuse in it, one finding per line with its byte offset. Memory stays constant
// whatever the stream's size: a command's payload is scanned as it passes, never kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct Finding {
    uint64_t offset;  // of the command, or of the first byte a run of bytes is about
    std::string message;
};

using FindingSink = std::function<void(const Finding&)>;

// Bytes of one sort in a row (no command, or text drawn blank): one finding for the run.
struct ByteRun {
    static constexpr size_t kShown = 16;
    uint64_t offset = 0;
    uint64_t count = 0;
    uint8_t first[kShown] = {};
};

struct StreamCheck {
    FindingSink sink;
    uint64_t offset = 0;  // of the next byte
    // The command being read: its header bytes, where it began, its length once known.
    uint8_t header[5] = {};
    size_t headerCount = 0;
    uint64_t commandOffset = 0;
    uint64_t length = 0;
    uint64_t seen = 0;
    bool dropped = false;  // longer than the command buffer bound: the terminal skips it
    // What the bitmap bounds depend on: the selected id and what each id holds.
    uint8_t selectedBitmap = 0;
    uint64_t bitmapBytes[256] = {};
    uint64_t storedBytes = 0;
    ByteRun skipped;
    ByteRun blank;
    uint64_t findings = 0;
};

// Feeds the next count bytes of the stream; findings go to check.sink in stream order.
void CheckBytes(StreamCheck& check, const uint8_t* bytes, size_t count);

// The stream has ended: reports what is still open (a run, a command cut short).
void EndCheck(StreamCheck& check);

// True when argv asks for a check rather than a picture.
bool IsCheckCommand(int argc, char** argv);

// qvrender --check STREAM: findings on standard output; 0 when there are none, 1 when there
// are, 2 when the command line is wrong or the stream cannot be read.
int RunCheckCommand(int argc, char** argv);
