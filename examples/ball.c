/* A bouncing ball that beeps at the walls. Arrow keys push it, Escape quits.
 *
 * Where the terminal offers "sync" and "input" it draws synchronized frames, one per frame
 * the terminal presents, and takes keys as events; elsewhere it polls the keys and sleeps
 * 16 ms a frame. Without a window (8 zero reply bytes, as in `./ball < /dev/zero | qvrender
 * - out.png`) it ends by itself after 120 frames.
 *
 *     cc -std=c99 -I../kit ball.c -o ball      (add -ldl on an old glibc)
 */
#define QUORVANE_IMPLEMENTATION
#include "quorvane.h"

#include <stdio.h>

enum { RADIUS = 16, PUSH = 4, BEEP_FRAMES = 6, HEADLESS_FRAMES = 120 };

typedef struct {
    int x, y, vx, vy;
    int bounces, beepLeft;
    int left, right, up, down; /* arrow keys held */
    int quit;
} Ball;

/* Back inside [RADIUS, size - 1 - RADIUS], heading away from the wall it hit. */
static int Bounce(int* p, int* v, int size) {
    if (*p < RADIUS) {
        *p = RADIUS;
        *v = -*v;
        return 1;
    }
    if (*p > size - 1 - RADIUS) {
        *p = size - 1 - RADIUS;
        *v = -*v;
        return 1;
    }
    return 0;
}

static void Step(Ball* b, int w, int h) {
    b->x += b->vx + PUSH * (b->right - b->left);
    b->y += b->vy + PUSH * (b->down - b->up);
    if (Bounce(&b->x, &b->vx, w) | Bounce(&b->y, &b->vy, h)) {
        b->bounces++;
        b->beepLeft = BEEP_FRAMES;
        qv_tone(0, QV_WAVE_SQUARE, 440 + 110 * (b->bounces % 4));
    } else if (b->beepLeft > 0 && --b->beepLeft == 0) {
        qv_tone(0, QV_WAVE_SILENT, 0);
    }
}

static void Draw(const Ball* b) {
    char label[32];
    qv_color(20, 24, 40, 255);
    qv_clear();
    qv_color(250, 200, 40, 255);
    qv_move(b->x, b->y);
    qv_ellipse(RADIUS, RADIUS);
    qv_color(255, 255, 255, 255);
    qv_move(8, 8);
    sprintf(label, "bounces: %d", b->bounces);
    qv_text(label);
}

/* Key events set what is held; a lost focus lets go of everything. */
static void Handle(Ball* b, const qv_event* e, int* w, int* h) {
    int down = e->type == QV_EV_KEY_DOWN;
    if (e->type == QV_EV_RESIZE) {
        *w = e->x;
        *h = e->y;
    } else if (e->type == QV_EV_FOCUS && e->code == 0) {
        b->left = b->right = b->up = b->down = 0;
    } else if (down || e->type == QV_EV_KEY_UP) {
        if (e->code == QV_KEY_ESCAPE && down) b->quit = 1;
        if (e->code == QV_KEY_LEFT) b->left = down;
        if (e->code == QV_KEY_RIGHT) b->right = down;
        if (e->code == QV_KEY_UP) b->up = down;
        if (e->code == QV_KEY_DOWN) b->down = down;
    }
}

/* Events until the terminal has shown the frame; 100 ms without one and we draw anyway. */
static void WaitForFrame(Ball* b, int* w, int* h) {
    qv_event e;
    while (!b->quit && qv_wait(&e, 100)) {
        Handle(b, &e, w, h);
        if (e.type == QV_EV_FRAME) return;
    }
}

static void PollKeys(Ball* b, int* w, int* h) {
    qv_sleep(16);
    qv_size(w, h);
    b->left = qv_key(QV_KEY_LEFT);
    b->right = qv_key(QV_KEY_RIGHT);
    b->up = qv_key(QV_KEY_UP);
    b->down = qv_key(QV_KEY_DOWN);
    b->quit = qv_key(QV_KEY_ESCAPE);
}

int main(void) {
    Ball b = {0};
    int w, h, frame, paced;
    if (qv_open() != 0) {
        fprintf(stderr, "ball: start me from Quorvane I's Terminal\n");
        return 1;
    }
    paced = qv_has("sync") && qv_has("input");
    qv_size(&w, &h);
    b.x = w / 2, b.y = h / 2, b.vx = 5, b.vy = 3;
    qv_volume(0, 40);
    if (paced) qv_input(1);
    for (frame = 0; !b.quit && (qv_window() != 0 || frame < HEADLESS_FRAMES); frame++) {
        Step(&b, w, h);
        if (paced) {
            qv_frame_begin();
            Draw(&b);
            qv_frame_end();
            WaitForFrame(&b, &w, &h);
        } else {
            Draw(&b);
            qv_flush();
            PollKeys(&b, &w, &h);
        }
    }
    qv_tone(0, QV_WAVE_SILENT, 0);
    qv_close();
    return 0;
}
