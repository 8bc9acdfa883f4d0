// bouncing: 80 logos crossing the terminal's window, with a beep when one hits an edge.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "connection.h"
#include "logos.h"
#include "program_info.h"

static const char* const kUsage =
    "usage: bouncing\n"
    "80 logos crossing the window, with a beep when one hits an edge. Runs inside Terminal:\n"
    "type bouncing at its prompt in a folder holding icon.raw (a 64 x 64 pixconv picture);\n"
    "Q quits.\n";

int main(int argc, char** argv) {
    if (AnswersInfoOption(argc, argv, "bouncing", kUsage)) return 0;
    binaryStdio();
    srand(unsigned(time(nullptr)));
    if (init() == -1) return -1;
    placeLogos(areaW, areaH);
    // The logo is checked before its load header leaves, so a bad file never strands the
    // terminal inside a half-sent command.
    static uint8_t logo[kLogoBytes];
    const char* why = "";
    if (iconRead("icon.raw", logo, &why) == -1) {
        fprintf(stderr, "error: %s.\n", why);
        return -1;
    }
    sendLogo(logo);
    for (;;) {
        frameStart();
        getAreaSize(hwnd, DPIscale, areaW, areaH);
        frameFinish(areaW, areaH);
        cmd_push();
        if (quitPressed()) return 0;
        sleepMs(16);
    }
}
