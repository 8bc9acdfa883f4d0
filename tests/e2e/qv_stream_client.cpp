// A graphics client for measuring the terminal's intake: it does the handshake, sends frames
// of one kind as fast as the pipe takes them, and writes the seconds that took to RESULT_FILE.
//
//   qv_stream_client KIND FRAMES RESULT_FILE [wait]
//
// Kinds:
//   window  one 800 x 400 bitmap loaded and blitted over the whole window per frame (1.28 MB)
//   loads   1000 loads of a 64 x 64 bitmap, each blitted, per frame (16.4 MB)
// With "wait" the client waits after each frame until the pipe holds nothing more of it, like
// a program that draws its next frame only once the last was taken. Any standard input works
// for the reply (/dev/zero), and any standard output takes the frames (a pipe to `cat`, a
// file for qvrender), so the same stream can be timed through a plain pipe.
#include "quorvane_protocol.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void u8(Bytes& out, uint8_t v)
{
    out.push_back(v);
}
void u16(Bytes& out, uint16_t v)
{
    u8(out, uint8_t(v));
    u8(out, uint8_t(v >> 8));
}

void load(Bytes& out, uint8_t id, uint16_t width, uint16_t height, uint32_t argb)
{
    u8(out, OP_SELECT_BITMAP);
    u8(out, id);
    u8(out, OP_LOAD_BITMAP);
    u16(out, width);
    u16(out, height);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            u8(out, uint8_t(argb >> shift));
        }
    }
}

void blitAt(Bytes& out, uint16_t x, uint16_t y)
{
    u8(out, OP_MOVE);
    u16(out, x);
    u16(out, y);
    u8(out, OP_BLIT);
}

Bytes frame(const std::string& kind, int k)
{
    Bytes out;
    if (kind == "window") {
        load(out, 1, 800, 400, 0xFF000000u | uint32_t(k * 0x010305));
        blitAt(out, 0, 0);
    } else {
        for (int i = 0; i < 1000; ++i) {
            load(out, uint8_t(1 + i % 8), 64, 64, 0xFF000000u | uint32_t((k + i) * 0x0103));
            blitAt(out, uint16_t((i * 67) % 736), uint16_t((i * 41) % 336));
        }
    }
    return out;
}

bool writeAll(const Bytes& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Until the reader has taken everything out of the pipe.
void waitUntilRead()
{
    int left = 0;
    while (ioctl(1, FIONREAD, &left) == 0 && left > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "loads") != 0)) {
        std::fprintf(stderr, "usage: qv_stream_client window|loads FRAMES RESULT_FILE [wait]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const int frames = std::atoi(argv[2]);
    const bool wait = argc > 4 && std::strcmp(argv[4], "wait") == 0;
    const uint8_t hello = OP_HELLO;
    uint8_t reply[kHandshakeReplyBytes];
    if (!writeAll({hello}) || read(0, reply, sizeof reply) != ssize_t(sizeof reply)) {
        return 1;
    }
    // Frames differ only in colour, so two made up front serve every frame.
    const Bytes even = frame(kind, 0), odd = frame(kind, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) {
        if (!writeAll(k % 2 == 0 ? even : odd)) {
            return 1;
        }
        if (wait) {
            waitUntilRead();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FILE* file = std::fopen(argv[3], "w");
    if (file == nullptr) {
        return 1;
    }
    std::fprintf(file, "%.6f\n", seconds);
    return std::fclose(file) == 0 ? 0 : 1;
}
