// Win32 helpers for the Windows end-to-end tests (the drawing client is qv_test_client):
//   wine_client window  prints the terminal window as Win32 sees it: handle, title, client size
//   wine_client sleep   stays alive for five minutes (a child that outlives its command)
//   wine_client spawn   starts "wine_client sleep" as its own child and ends at once
//   wine_client noread  asks for graphics mode, never reads the reply, ends after a minute
//   wine_client tones   asks for graphics mode, then plays one tone over and over until its
//                       output is closed (each tone is a line of the terminal's log)
#include "binary_stdio.h"
#include "quorvane_protocol.h"

#include <windows.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int printWindow()
{
    HWND window = FindWindowW(L"Term WindowClass", nullptr);
    if (window == nullptr) {
        fprintf(stderr, "no terminal window\n");
        return 1;
    }
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    char utf8[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    printf("hwnd=%016llx title=%s client=%ldx%ld\n",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), utf8, client.right - client.left,
           client.bottom - client.top);
    return 0;
}

int spawn()
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" sleep";
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        fprintf(stderr, "spawn failed\n");
        return 1;
    }
    printf("spawned %lu\n", started.dwProcessId);
    return 0;
}

// Hello and a red clear, then no read of the reply: the terminal must not wait for one.
int helloWithoutReading()
{
    const uint8_t hello[] = {OP_HELLO, OP_COLOR, 0x00, 0x00, 0xFF, 0xFF, OP_CLEAR};
    _write(1, hello, sizeof(hello));
    Sleep(60000);
    return 0;
}

int playTones()
{
    const uint8_t hello = OP_HELLO;
    _write(1, &hello, 1);
    uint8_t reply[8];
    for (int got = 0, n = 0; got < 8 && (n = _read(0, reply + got, 8 - got)) > 0; got += n) {
    }
    std::vector<uint8_t> tones;
    for (int i = 0; i < 10000; ++i) {
        tones.insert(tones.end(), {OP_TONE, 0, 1, 0xB9, 0x01});
    }
    while (_write(1, tones.data(), unsigned(tones.size())) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    UseBinaryStandardOutput();
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "window") {
        return printWindow();
    }
    if (mode == "sleep") {
        Sleep(300000);
        return 0;
    }
    if (mode == "spawn") {
        return spawn();
    }
    if (mode == "noread") {
        return helloWithoutReading();
    }
    if (mode == "tones") {
        return playTones();
    }
    fprintf(stderr, "usage: wine_client window|sleep|spawn|noread|tones\n");
    return 2;
}
