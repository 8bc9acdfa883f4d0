"""The demos in the real Linux Terminal under Xvfb: wireframe draws its white cube, title and
hint on black and Q brings the console back; bouncing shows its logos, and the captured sound
holds its 440 Hz triangle beep. Uses the end-to-end helpers of tests/e2e (same command line),
found through PYTHONPATH, which ctest sets; by hand: PYTHONPATH=tests/e2e python3 e2e_demos.py ..."""
import os
import shutil
import sys
import time

import qv_e2e
from qv_e2e import BLACK, Canvas, TerminalCase

WHITE = (255, 255, 255)


def text_bits(x, y, data):
    """Pixels (x, y) that the font sets when data is drawn at (x, y)."""
    canvas = Canvas(800, 400, BLACK)
    canvas.text(x, y, data, WHITE)
    white = bytes(WHITE)
    return [(i % 800, i // 800) for i in range(800 * 400) if canvas.data[3 * i:3 * i + 3] == white]


def all_white(shot, points):
    return all(shot.pixel(x, y) == WHITE for x, y in points)


class Demos(TerminalCase):
    def quit_with_q(self, s, line):
        """Taps Q (held a little longer than a frame, released before the key would repeat)
        until the program has ended and the console is back."""
        self.console += line.encode() + b"\n\n" + qv_e2e.prompt(s.cwd)
        for _ in range(10):
            s.x(["xdotool", "keydown", "q"])
            time.sleep(0.15)
            s.x(["xdotool", "keyup", "q"])
            try:
                s.wait_console(self.console, timeout=1)
                return
            except AssertionError:
                continue
        s.wait_console(self.console, timeout=1)

    def test_wireframe_cube_title_hint_then_q(self):
        s = self.start("wireframe")
        s.line("wireframe")
        title = text_bits(320, 340, b"3D Wireframe Cube")  # 800 x 400: (400 - 80, 400 - 60)
        hint = Canvas(190, 20)
        hint.text(0, 0, b"Press 'Q' to quit.", WHITE)

        def cube_shown():
            shot = s.screenshot()
            colours = set(shot.data[i:i + 3] for i in range(0, len(shot.data), 3))
            corner = Canvas(190, 20)
            corner.data[:] = b"".join(bytes(shot.pixel(10 + x, 10 + y)) for y in range(20) for x in range(190))
            centre = sum(shot.pixel(x, y) == WHITE for y in range(100, 300) for x in range(250, 550))
            return (colours == {bytes(BLACK), bytes(WHITE)} and corner.data == hint.data
                    and all_white(shot, title) and centre > 500) and shot

        first = qv_e2e.wait_until(cube_shown, 5, "a white cube, title and hint on black")
        # It turns: a later picture differs.
        qv_e2e.wait_until(lambda: (shot := cube_shown()) and shot.data != first.data, 5, "the cube turning")
        self.quit_with_q(s, "wireframe")

    def test_bouncing_logos_and_triangle_beep_then_q(self):
        s = self.start("bouncing")
        shutil.copy(os.path.join(qv_e2e.CONFIG.bin, "icon.raw"), s.cwd)
        with open(os.path.join(s.cwd, "icon.raw"), "rb") as f:
            raw = f.read()
        # The logo's rows as the screen shows them: B, G, R, A becomes R, G, B.
        rows = [b"".join(bytes((raw[i + 2], raw[i + 1], raw[i])) for i in range(256 * r, 256 * r + 256, 4))
                for r in range(64)]
        caption = text_bits(0, 0, b"Bouncing Logo\nPress 'Q' to exit.")
        s.line("bouncing")

        def logo_at(shot):
            """Top-left corner of a whole, uncovered logo on the screen, or None."""
            step = 3 * shot.width
            for y in range(shot.height - 63):
                line = shot.data[y * step:(y + 1) * step]
                x = line.find(rows[0])
                while x >= 0:
                    if x % 3 == 0 and all(shot.data[(y + r) * step + x:(y + r) * step + x + 192] == rows[r]
                                          for r in range(64)):
                        return x // 3, y
                    x = line.find(rows[0], x + 1)
            return None

        def logos_shown():
            shot = s.screenshot()
            return all_white(shot, caption) and logo_at(shot)

        qv_e2e.wait_until(logos_shown, 10, "a whole logo and the caption")
        time.sleep(1.5)
        self.quit_with_q(s, "bouncing")
        s.close_window()
        self.assertEqual(s.wait_exit(), 0)

        stream = s.samples()
        sounding = [i for i, v in enumerate(stream) if v != 0]
        self.assertTrue(sounding, "no beep was heard")
        # The first beep: from its first sample to the first run of silence longer than a cycle.
        start = sounding[0]
        end = start
        while end < len(stream) and any(stream[end:end + 200]):
            end += 200
        while stream[end - 1] == 0:
            end -= 1
        beep = stream[start:end]
        self.assertGreater(len(beep), 1000, "the beep is shorter than a few frames")
        # Volume 80 of a full 8000: peaks at about +-6400, never beyond.
        self.assertLessEqual(max(abs(v) for v in beep), 6400)
        self.assertGreater(max(beep), 6000)
        self.assertLess(min(beep), -6000)
        # A triangle: straight ramps of 4 x 6400 x 440 / 44100 (about 255) per sample.
        steps = [abs(b - a) for a, b in zip(beep, beep[1:])]
        straight = sum(250 <= d <= 261 for d in steps)
        self.assertGreater(straight, 0.95 * len(steps), f"only {straight} of {len(steps)} steps are ramp steps")
        # 440 Hz: one upward zero crossing every 100.23 samples.
        ups = [i for i in range(1, len(beep)) if beep[i - 1] < 0 <= beep[i]]
        period = (ups[-1] - ups[0]) / (len(ups) - 1)
        print(f"beep: {len(beep)} samples, peaks {min(beep)}..{max(beep)}, "
              f"{straight}/{len(steps)} ramp steps, period {period:.3f} samples", file=sys.stderr)
        self.assertAlmostEqual(period, 44100 / 440, delta=0.5)


if __name__ == "__main__":
    qv_e2e.main()
