#!/usr/bin/env python3
"""A bouncing ball that beeps at the walls. Arrow keys push it, Escape quits.

Where the terminal offers "sync" and "input" it draws synchronized frames, one per frame the
terminal presents, and takes keys as events; elsewhere it polls the keys and sleeps 16 ms a
frame. Without a window (8 zero reply bytes, as in `python3 ball.py < /dev/zero | qvrender -
out.png`) it ends by itself after 120 frames. The same program as ball.c, byte for byte.
"""

import os
import sys

try:
    import quorvane as qv
except ImportError:
    # Not pip-installed: the package's sources where the source tree keeps them, where the
    # Windows zip does, or where `cmake --install` and the Debian package put them
    # (share/quorvane/python, seen from share/doc/quorvane/examples).
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path[:0] = [os.path.join(here, "..", "kit", "python"), os.path.join(here, "..", "python"),
                    os.path.join(here, "..", "..", "..", "quorvane", "python")]
    import quorvane as qv

RADIUS, PUSH, BEEP_FRAMES, HEADLESS_FRAMES = 16, 4, 6, 120
ARROWS = (qv.KEY_LEFT, qv.KEY_RIGHT, qv.KEY_UP, qv.KEY_DOWN)


class Ball:
    def __init__(self, w, h):
        self.x, self.y, self.vx, self.vy = w // 2, h // 2, 5, 3
        self.bounces = self.beep_left = 0
        self.held = dict.fromkeys(ARROWS, False)
        self.quit = False


def bounce(p, v, size):
    """Back inside [RADIUS, size - 1 - RADIUS], heading away from the wall it hit."""
    if p < RADIUS:
        return RADIUS, -v, True
    if p > size - 1 - RADIUS:
        return size - 1 - RADIUS, -v, True
    return p, v, False


def step(t, b, w, h):
    held = b.held
    b.x += b.vx + PUSH * (held[qv.KEY_RIGHT] - held[qv.KEY_LEFT])
    b.y += b.vy + PUSH * (held[qv.KEY_DOWN] - held[qv.KEY_UP])
    b.x, b.vx, hit_x = bounce(b.x, b.vx, w)
    b.y, b.vy, hit_y = bounce(b.y, b.vy, h)
    if hit_x or hit_y:
        b.bounces += 1
        b.beep_left = BEEP_FRAMES
        t.tone(0, qv.WAVE_SQUARE, 440 + 110 * (b.bounces % 4))
    elif b.beep_left > 0:
        b.beep_left -= 1
        if b.beep_left == 0:
            t.tone(0, qv.WAVE_SILENT, 0)


def draw(t, b):
    t.color(20, 24, 40)
    t.clear()
    t.color(250, 200, 40)
    t.move(b.x, b.y)
    t.ellipse(RADIUS, RADIUS)
    t.color(255, 255, 255)
    t.move(8, 8)
    t.text("bounces: %d" % b.bounces)


def handle(b, ev, area):
    """Key events set what is held; a lost focus lets go of everything."""
    if ev.type == qv.EV_RESIZE:
        area[:] = [ev.x, ev.y]
    elif ev.type == qv.EV_FOCUS and ev.code == 0:
        b.held = dict.fromkeys(ARROWS, False)
    elif ev.type in (qv.EV_KEY_DOWN, qv.EV_KEY_UP):
        down = ev.type == qv.EV_KEY_DOWN
        if ev.code == qv.KEY_ESCAPE and down:
            b.quit = True
        if ev.code in b.held:
            b.held[ev.code] = down


def wait_for_frame(t, b, area):
    """Events until the terminal has shown the frame; 100 ms without one and we draw anyway."""
    while not b.quit:
        ev = t.wait(100)
        if ev is None:
            return
        handle(b, ev, area)
        if ev.type == qv.EV_FRAME:
            return


def poll_keys(t, b, area):
    t.sleep(16)
    area[:] = t.size()
    b.held = {code: t.key(code) for code in ARROWS}
    b.quit = t.key(qv.KEY_ESCAPE)


def main():
    try:
        t = qv.open()
    except qv.NotStartedError:
        print("ball: start me from Quorvane I's Terminal", file=sys.stderr)
        return 1
    paced = t.has("sync") and t.has("input")
    area = list(t.size())
    b = Ball(*area)
    t.volume(0, 40)
    if paced:
        t.input()
    frame = 0
    while not b.quit and (t.window != 0 or frame < HEADLESS_FRAMES):
        step(t, b, *area)
        if paced:
            with t.frame():
                draw(t, b)
            wait_for_frame(t, b, area)
        else:
            draw(t, b)
            t.flush()
            poll_keys(t, b, area)
        frame += 1
    t.tone(0, qv.WAVE_SILENT, 0)
    t.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
