// wireframe: a cube turning about two axes, drawn in the terminal until Q is pressed.
#include <cstdio>

#include "connection.h"
#include "cube.h"
#include "program_info.h"

static const char* const kUsage =
    "usage: wireframe\n"
    "A cube turning about two axes. Runs inside Terminal: type wireframe at its prompt; Q quits.\n";

int main(int argc, char** argv) {
    if (AnswersInfoOption(argc, argv, "wireframe", kUsage)) return 0;
    binaryStdio();
    if (init() == -1) {
        printf("Program must be run with Quorvane I.\n");
        return -1;
    }
    float angle = 45.0f;
    for (;;) {
        cubeFrame(angle);
        cmd_push();
        angle = nextAngle(angle);
        // A resize shows in the frame after the one just sent.
        getAreaSize(hwnd, DPIscale, areaW, areaH);
        if (quitPressed()) return 0;
        sleepMs(16);
    }
}
