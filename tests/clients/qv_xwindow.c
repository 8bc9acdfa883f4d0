/* A plain mapped X window that stands in for a terminal's: prints its id and lives until its
 * standard input closes, so the test that started it can hand the id to a client.
 *
 *   qv_xwindow WIDTH HEIGHT */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: qv_xwindow WIDTH HEIGHT\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "qv_xwindow: no display\n");
        return 1;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)atoi(argv[1]),
                                        (unsigned)atoi(argv[2]), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    printf("%lu\n", (unsigned long)window);
    fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    XCloseDisplay(display);
    return 0;
}
