// wireframe: a cube turning about two axes, drawn in the terminal until Q is pressed.
#include <cstdio>

#include "connection.h"
#include "cube.h"

int main() {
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
