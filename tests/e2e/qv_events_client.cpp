// A client of the extensions for the end-to-end tests of both hosts. It talks to the test
// through files in its working directory: it creates "ready" once the scenario is under way
// and waits for the files the test creates; it ends when its scenario is over, when its
// standard input ends, or when Ctrl+C ends it.
//
//   qv_events_client SCENARIO
//
// Scenarios:
//   sync   a blue clear; after "go": OP_FRAME_BEGIN and the top half of 400 red rows, then
//          "half", a 300 ms pause, "resume", the rest and OP_FRAME_END; ends after "done"
//   input  OP_INPUT_ON; every record but "frame presented" as a line "type modifiers code x y"
//          in events.log; "ready" once the first "frame presented" showed events arrive
//   pace   OP_INPUT_ON, then draws a frame, waits for "frame presented", draws the next...;
//          after 3 s writes "frames seconds" of the presented events counted to rate.txt
//   stall  OP_INPUT_ON, never reads its input again, and clears the window in a new colour
//          every 100 ms for a minute (on Linux its input pipe is cut to one page first, so the
//          terminal's events fill it within seconds); pending.txt holds the most bytes seen
//          waiting in its input
#include "binary_stdio.h"
#include "quorvane_protocol.h"
#include "wait_file.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> out;

void u8(uint8_t v)
{
    out.push_back(v);
}
void u16(uint16_t v)
{
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}
void colour(uint32_t argb)
{
    u8(OP_COLOR);
    u16(uint16_t(argb));
    u16(uint16_t(argb >> 16));
}
void rect(uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    u8(OP_MOVE);
    u16(x);
    u16(y);
    u8(OP_RECT);
    u16(w);
    u16(h);
}

void flush()
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    out.clear();
}

void touch(const char* name)
{
    if (FILE* file = std::fopen(name, "w")) {
        std::fclose(file);
    }
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool handshake()
{
    u8(OP_HELLO);
    flush();
    uint8_t reply[kHandshakeReplyBytes];
    return std::fread(reply, 1, sizeof reply, stdin) == sizeof reply;
}

struct Event {
    uint8_t type, modifiers;
    uint16_t code;
    int16_t x, y;
};

bool readEvent(Event& event)
{
    uint8_t b[kInputEventBytes];
    if (std::fread(b, 1, sizeof b, stdin) != sizeof b) {
        return false;
    }
    event = {b[0], b[1], uint16_t(b[2] | b[3] << 8), int16_t(b[4] | b[5] << 8), int16_t(b[6] | b[7] << 8)};
    return true;
}

void syncFrame()
{
    colour(0xFF0000FF);
    u8(OP_CLEAR);
    flush();
    touch("ready");
    WaitForFile("go");
    u8(OP_FRAME_BEGIN);
    colour(0xFFFF0000);
    for (uint16_t row = 0; row < 200; ++row) {
        rect(0, row, 800, 1);
    }
    flush();
    touch("half");
    sleepMs(300);
    touch("resume");
    for (uint16_t row = 200; row < 400; ++row) {
        rect(0, row, 800, 1);
    }
    u8(OP_FRAME_END);
    flush();
    WaitForFile("done");
}

void logInput()
{
    u8(OP_INPUT_ON);
    // Something to present, so that a "frame presented" shows the events are on.
    colour(0xFF000080);
    u8(OP_CLEAR);
    flush();
    FILE* log = std::fopen("events.log", "w");
    if (log == nullptr) {
        return;
    }
    bool ready = false;
    Event event{};
    while (readEvent(event)) {
        if (event.type == EVENT_FRAME_PRESENTED) {
            if (!ready) {
                touch("ready");
                ready = true;
            }
            continue;
        }
        std::fprintf(log, "%d %d %d %d %d\n", event.type, event.modifiers, event.code, event.x, event.y);
        std::fflush(log);
    }
    std::fclose(log);
}

void pace()
{
    u8(OP_INPUT_ON);
    int frames = 0;
    Clock::time_point first{};
    Event event{};
    for (uint32_t n = 0;; ++n) {
        colour(0xFF000000 | (n * 0x050301u & 0xFFFFFF));
        rect(0, 0, 100, 100);
        flush();
        do {
            if (!readEvent(event)) {
                return;
            }
        } while (event.type != EVENT_FRAME_PRESENTED);
        if (frames++ == 0) {
            first = Clock::now();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
        if (seconds >= 3.0) {
            if (FILE* file = std::fopen("rate.txt", "w")) {
                std::fprintf(file, "%d %.3f\n", frames - 1, seconds);
                std::fclose(file);
            }
            touch("ready");
            WaitForFile("done");
            return;
        }
    }
}

// Bytes written to this program's input and not read yet.
long pendingInput()
{
#ifdef _WIN32
    DWORD available = 0;
    PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr);
    return long(available);
#else
    int available = 0;
    ioctl(0, FIONREAD, &available);
    return available;
#endif
}

void stall()
{
#ifdef __linux__
    // The smallest pipe the system allows: the terminal meets a full pipe within seconds.
    fcntl(0, F_SETPIPE_SZ, 4096);
#endif
    u8(OP_INPUT_ON);
    long most = 0;
    for (uint32_t n = 0; n < 600; ++n) {
        colour(0xFF000000 | (n % 2 ? 0x00C000u : 0x0000C0u) | (n * 8 % 256) << 16);
        u8(OP_CLEAR);
        flush();
        if (n == 0) {
            touch("ready");
        }
        const long pending = pendingInput();
        if (n == 0 || pending > most) {
            most = pending > most ? pending : most;
            if (FILE* file = std::fopen("pending.txt", "w")) {
                std::fprintf(file, "%ld\n", most);
                std::fclose(file);
            }
        }
        sleepMs(100);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_events_client sync|input|pace|stall\n");
        return 2;
    }
    UseBinaryStandardInput();
    UseBinaryStandardOutput();
    const std::string scenario = argv[1];
    if (!handshake()) {
        std::fprintf(stderr, "no handshake reply\n");
        return 1;
    }
    if (scenario == "sync") {
        syncFrame();
    } else if (scenario == "input") {
        logInput();
    } else if (scenario == "pace") {
        pace();
    } else if (scenario == "stall") {
        stall();
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    return 0;
}
