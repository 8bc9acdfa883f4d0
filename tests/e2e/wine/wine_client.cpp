// A graphics client for the Windows end-to-end tests, run from Terminal.exe's shell.
//   wine_client draw    handshake, then one picture per step; the test creates the files
//                       step1..step4 in the working directory to move it on
//   wine_client sleep   stays alive for five minutes (a child that outlives its command)
//   wine_client spawn   starts "wine_client sleep" as its own child and ends at once
//   wine_client noread  asks for graphics mode, never reads the reply, ends after 8 s
// What the client learnt from the window system goes to report.txt for the test to read.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> cmds;

void put8(uint32_t v) { cmds.push_back(uint8_t(v)); }
void put16(uint32_t v) { put8(v); put8(v >> 8); }
void op(uint8_t code) { put8(code); }
void color(uint32_t argb) { op(0x09); put8(argb); put8(argb >> 8); put8(argb >> 16); put8(argb >> 24); }
void move(int x, int y) { op(0x0A); put16(uint16_t(x)); put16(uint16_t(y)); }

// One write of everything gathered, so commands may share a read with the hello byte.
void flush()
{
    size_t done = 0;
    while (done < cmds.size()) {
        int n = _write(1, cmds.data() + done, unsigned(cmds.size() - done));
        if (n <= 0) {
            ExitProcess(3);
        }
        done += size_t(n);
    }
    cmds.clear();
}

FILE* report;

// Waits until the test has looked at the window and created the file name.
void waitFor(const char* name)
{
    for (int i = 0; i < 6000; ++i) {
        if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) {
            return;
        }
        Sleep(10);
    }
    fprintf(report, "timeout waiting for %s\n", name);
    fclose(report);
    ExitProcess(4);
}

void reportWindow(HWND window)
{
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    RECT client{};
    GetClientRect(window, &client);
    char utf8[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
    fprintf(report, "window=%d title=%s client=%ldx%ld\n", IsWindow(window) ? 1 : 0, utf8,
            client.right - client.left, client.bottom - client.top);
    fflush(report);
}

HWND handshake()
{
    // Hello and a red clear in the same write: red in the very frame of the handshake.
    op(0x01);
    color(0xFFFF0000);
    op(0x06);
    flush();
    uint8_t reply[8];
    int got = 0;
    while (got < 8) {
        int n = _read(0, reply + got, unsigned(8 - got));
        if (n <= 0) {
            fprintf(report, "no reply after %d bytes\n", got);
            fclose(report);
            ExitProcess(5);
        }
        got += n;
    }
    uint64_t handle = 0;
    for (int i = 7; i >= 0; --i) {
        handle = handle << 8 | reply[i];
    }
    return reinterpret_cast<HWND>(uintptr_t(handle));
}

int draw()
{
    report = fopen("report.txt", "w");
    HWND window = handshake();
    reportWindow(window);
    waitFor("step1");

    // Black, then a white line, a green rectangle, a blue ellipse, text and a 2x2 bitmap.
    color(0xFF000000);
    op(0x06);
    color(0xFFFFFFFF);
    move(10, 10);
    op(0x10); put16(109); put16(10);
    color(0xFF00FF00);
    move(200, 50);
    op(0x11); put16(30); put16(20);
    color(0xFF0000FF);
    move(400, 200);
    op(0x12); put16(40); put16(20);
    color(0xFFC0C0C0);
    move(20, 300);
    op(0x14); put16(0); put16(2); put8('H'); put8('i');
    op(0x04); put8(7);
    op(0x05); put16(2); put16(2);
    for (uint32_t pixel : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u}) {
        put8(pixel); put8(pixel >> 8); put8(pixel >> 16); put8(pixel >> 24);
    }
    move(600, 100);
    op(0x13);
    flush();
    waitFor("step2");

    // Scale 2: the 2x2 bitmap at (0, 0) becomes four 2x2 blocks.
    color(0xFF000000);
    op(0x06);
    move(0, 0);
    op(0x13);
    op(0x08); put8(2);
    flush();
    waitFor("step3");

    // Resize and clear in one write: the clear must fill the new size.
    op(0x08); put8(1);
    op(0x07); put16(640); put16(480);
    color(0xFF00FF00);
    op(0x06);
    flush();
    Sleep(300);
    reportWindow(window);
    waitFor("step4");

    // A square wave of 441 Hz at volume 100: 50 samples high, 50 low.
    op(0x21); put8(0); put8(100);
    op(0x20); put8(0); put8(1); put16(441);
    flush();
    waitFor("step5");
    fprintf(stderr, "client done\n");
    fclose(report);
    return 0;
}

int spawn(const char* self)
{
    std::string line = std::string("\"") + self + "\" sleep";
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        fprintf(stderr, "spawn failed\n");
        return 1;
    }
    printf("spawned %lu\n", started.dwProcessId);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    if (argc == 2 && strcmp(argv[1], "draw") == 0) {
        return draw();
    }
    if (argc == 2 && strcmp(argv[1], "sleep") == 0) {
        Sleep(300000);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "spawn") == 0) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        return spawn(self);
    }
    // Asks for graphics mode and never reads the reply: the terminal must not wait for it.
    if (argc == 2 && strcmp(argv[1], "noread") == 0) {
        op(0x01);
        color(0xFFFF0000);
        op(0x06);
        flush();
        Sleep(8000);
        return 0;
    }
    fprintf(stderr, "usage: wine_client draw|sleep|spawn|noread\n");
    return 2;
}
