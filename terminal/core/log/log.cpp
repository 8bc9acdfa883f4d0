#include "log/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "log/log_writer.h"

namespace {

LogWriter* writer = nullptr;
uint32_t perFrame = 0;
uint32_t writtenThisFrame = 0;
uint64_t leftOut = 0;
// Whether the last byte handed over ended a line; the report starts a line of its own.
bool atLineStart = true;

// Hands the bytes over: to the writer thread when there is one, else straight to stdout.
bool HandOver(const char* bytes, size_t count)
{
    if (count == 0) {
        return true;
    }
    if (writer != nullptr) {
        if (!OfferLogBytes(*writer, bytes, count)) {
            return false;
        }
    } else {
        std::fwrite(bytes, 1, count, stdout);
    }
    atLineStart = bytes[count - 1] == '\n';
    return true;
}

}  // namespace

void LogBytes(const char* bytes, size_t count)
{
    if (perFrame != 0 && writtenThisFrame >= perFrame) {
        ++leftOut;
        return;
    }
    if (!HandOver(bytes, count)) {
        ++leftOut;
        return;
    }
    ++writtenThisFrame;
}

void LogPrint(const char* format, ...)
{
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (size_t(length) < sizeof small) {
        LogBytes(small, size_t(length));
    } else {
        std::vector<char> large(size_t(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        LogBytes(large.data(), size_t(length));
    }
    va_end(again);
}

void WriteLogThrough(LogWriter* through)
{
    writer = through;
}

void BoundLogPerFrame(uint32_t entries)
{
    perFrame = entries;
}

void StartLogFrame()
{
    writtenThisFrame = 0;
    if (leftOut == 0) {
        return;
    }
    char report[64];
    const int length = std::snprintf(report, sizeof report, "%s%llu log lines left out\n", atLineStart ? "" : "\n",
                                     (unsigned long long)leftOut);
    // A reader still behind keeps the count growing until the report fits.
    if (HandOver(report, size_t(length))) {
        leftOut = 0;
    }
}

uint64_t LogEntriesLeftOut()
{
    return leftOut;
}
