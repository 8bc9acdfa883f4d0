"""The kit's example, in C and in Python, started at the real Terminal's prompt: the ball is
drawn, a held arrow key pushes it the right way, a held Escape ends it and the prompt returns.

Whether the terminal offers events ("input", "sync") or not, the example must react: keys
are held down for a while, so a program that polls the key state each frame sees them too.
The measuring works on any view of a window: view.x(["xdotool", ...]) sends keys and
view.screenshot() gives width, height and RGB data (the Wine tests use it too).
"""
import os
import time

import qv_e2e
from qv_e2e import TerminalCase, prompt, wait_until

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
BALL = bytes((250, 200, 40))
BACKGROUND = (20, 24, 40)
WIDTH, RADIUS = 800, 16
HOLD_SECONDS = 0.3
# The ball's speed along x is 5 pixels a frame, an arrow key adds or takes 4, and frames come
# at most about 62 times a second (60 Hz, or a 16 ms sleep).
FREE, PUSH, MAX_FPS = 5, 4, 62


def ball_pixels(shot):
    """(x, y) of every pixel in the ball's colour."""
    found = []
    for y in range(shot.height):
        row = shot.data[3 * y * shot.width:3 * (y + 1) * shot.width]
        at = row.find(BALL)
        while at != -1:
            if at % 3 == 0:
                found.append((at // 3, y))
            at = row.find(BALL, at + 1)
    return found


def ball_x(shot):
    """The ball's centre column, or None when no whole ball is on the picture."""
    pixels = ball_pixels(shot)
    # A disc of radius 16 has about 800 pixels; the label's cells may cover a few.
    if len(pixels) < 600:
        return None
    return sum(x for x, _ in pixels) / len(pixels)


class Motion:
    """Where the ball is at two moments some 0.3 s apart, with an arrow key held or not."""

    def __init__(self, view, key=None):
        if key:
            view.x(["xdotool", "keydown", key])
        try:
            self.t0, self.x0 = self.look(view)
            time.sleep(HOLD_SECONDS)
            self.t1, self.x1 = self.look(view)
        finally:
            if key:
                view.x(["xdotool", "keyup", key])

    @staticmethod
    def look(view):
        before = time.monotonic()
        x = ball_x(view.screenshot())
        return (before + time.monotonic()) / 2, x

    def speed(self):
        """Pixels a second along x; positive to the right."""
        return (self.x1 - self.x0) / (self.t1 - self.t0)

    def clear_of_walls(self, direction, pixels_a_frame):
        """True when the ball cannot have met a wall in between: then its speed is its own."""
        if self.x0 is None or self.x1 is None:
            return False
        reach = pixels_a_frame * MAX_FPS * (self.t1 - self.t0 + 0.1)
        ahead = (WIDTH - 1 - RADIUS - self.x0) if direction > 0 else (self.x0 - RADIUS)
        return ahead > reach


def direction(view):
    """+1 or -1, the way the ball heads now, from two quick looks."""
    def moved():
        _, a = Motion.look(view)
        time.sleep(0.05)
        _, b = Motion.look(view)
        return a is not None and b is not None and a != b and (1 if b > a else -1)
    return wait_until(moved, 5, "the ball moving")


def measure(view, along, key):
    """A motion with key held (or none) that met no wall, begun while the ball heads `along`."""
    for _ in range(20):
        if direction(view) != along:
            time.sleep(0.2)
            continue
        motion = Motion(view, key)
        if motion.clear_of_walls(along, FREE + PUSH):
            return motion
    raise AssertionError(f"no clear 0.3 s run of the ball heading {along:+d}")


ARROWS = {1: "Right", -1: "Left"}


def push_problem(view, along):
    """What is wrong with the arrow keys' push while the ball heads `along`, or None. Each arrow
    key must speed the ball up when it heads the key's way and slow it down when it heads the
    other way: a key read backwards, or not at all, cannot pass."""
    free = along * measure(view, along, None).speed()
    pushed = along * measure(view, along, ARROWS[along]).speed()
    held_back = along * measure(view, along, ARROWS[-along]).speed()
    # Per frame: 9 with the key, 5 free, 1 against it; the frame rate of a busy machine wanders,
    # so the bounds leave room (seen: 1.2 to 2.5 times free with the key, 0.2 to 0.3 times
    # against it).
    speeds = f"pushed {pushed:.0f}, free {free:.0f}, held back {held_back:.0f} px/s"
    if pushed > free and held_back < 0.5 * free and pushed > 3 * held_back:
        return None
    return f"heading {ARROWS[along]}: {speeds}"


class Examples(TerminalCase):
    def run_example(self, command):
        s = self.start("ball")
        s.line(command)
        def drawn():
            shot = s.screenshot()
            return shot if ball_x(shot) is not None else None

        shot = wait_until(drawn, 10, "the ball drawn")
        self.assertEqual(shot.pixel(WIDTH - 1, 200), BACKGROUND)
        for along in (1, -1):
            with self.subTest(heading=ARROWS[along]):
                self.assertIsNone(push_problem(s, along))
        s.x(["xdotool", "keydown", "Escape"])
        time.sleep(HOLD_SECONDS)
        s.x(["xdotool", "keyup", "Escape"])
        self.console += command.encode() + b"\n\n" + prompt(s.cwd)
        s.wait_console(self.console)

    def test_c_example(self):
        self.run_example(qv_e2e.helper("ball"))

    def test_python_example(self):
        self.run_example("python3 " + os.path.abspath(os.path.join(EXAMPLES, "ball.py")))


if __name__ == "__main__":
    qv_e2e.main()
