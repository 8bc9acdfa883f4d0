"""Graphics mode of the real Terminal: the handshake, drawing, display scale, resize,
synchronized frames, and the return to the console with a fresh graphics state, checked pixel
by pixel."""
import os
import time

import qv_e2e
from client_pictures import BLUE, GREEN, RED, WHITE, draw_scene, scale_scene
from qv_e2e import Canvas, TerminalCase, prompt, rss_kib

# A program that resizes the window back and forth between a large size and a tiny one, then
# ends; the window keeps the tiny size.
FLIP_FLOPS = """import struct, sys
out = sys.stdout.buffer
out.write(b"\\x01")
out.flush()
sys.stdin.buffer.read(8)
out.write((struct.pack("<BHH", 7, 1000, 800) + struct.pack("<BHH", 7, 16, 16)) * %d)
out.flush()
"""


class Graphics(TerminalCase):
    def client(self, s, scenario):
        line = s.start_client(scenario)
        self.console += line.encode() + b"\n"
        return line

    def end_client(self, s, size=(800, 400)):
        """Lets the client end; the console comes back at the window's size."""
        s.release_client()
        self.console += b"\n" + prompt(s.cwd)
        s.wait_console(self.console, size=size)

    def test_hello_with_clear_in_one_write_and_the_window_id(self):
        s = self.start("red")
        self.client(s, "red")
        self.assertEqual(s.client_reply(), s.window)
        s.wait_picture([Canvas(800, 400, RED).image()], "the whole window red")
        self.end_client(s)

    def test_a_window_back_on_the_screen_shows_the_picture_it_had(self):
        # Nothing is drawn after the red clear: only the repaint on the expose brings it back.
        s = self.start("expose")
        self.client(s, "red")
        red = [Canvas(800, 400, RED).image()]
        s.wait_picture(red, "the whole window red")
        # Off the screen and back: the X server keeps nothing of what was off it.
        s.x(["xdotool", "windowmove", "--sync", str(s.window), "-780", "0"])
        s.x(["xdotool", "windowmove", "--sync", str(s.window), "0", "0"])
        s.wait_picture(red, "the red picture once the window is back on the screen")
        self.end_client(s)

    def test_text_line_rectangle_ellipse_and_blit(self):
        s = self.start("draw")
        self.client(s, "draw")
        want = Canvas(800, 400)
        draw_scene(want, lambda x, y, text, colour: want.text(x, y, text.encode(), colour))
        s.wait_picture([want.image()], "text, line, rectangle, ellipse and bitmap")
        self.end_client(s)

    def test_scale_two_magnifies_and_the_next_client_finds_everything_reset(self):
        s = self.start("scale")
        self.client(s, "scale")
        want = Canvas(800, 400)
        scale_scene(want)
        s.wait_picture([want.image()], "the top-left 400x200 magnified twice")
        self.end_client(s)
        # Pen, colour, scale and bitmaps as at start: a white 10x10 block at the origin over
        # the last console picture, and the blit of the earlier bitmap draws nothing.
        self.client(s, "draw")
        s.release_client()
        self.console += b"\n" + prompt(s.cwd)
        s.wait_console(self.console)
        self.client(s, "probe")
        pictures = []
        for picture in qv_e2e.console_pictures(800, 400, self.console, running=True):
            canvas = Canvas.of(picture)
            canvas.fill(0, 0, 10, 10, WHITE)
            pictures.append(canvas.image())
        s.wait_picture(pictures, "the probe over the console picture")
        self.end_client(s)

    def test_resize_then_clear_in_one_write_fills_the_new_size(self):
        # A size beyond the screen (Xvfb's is 1280x1024, no window frame) is held to it; the
        # size the window has already changes nothing, so the picture drawn before stays.
        for scenario, size in (("resize", (640, 480)), ("huge", (1280, 1024)), ("same", (800, 400))):
            with self.subTest(scenario):
                s = self.start(scenario)
                # Screenshots hold only what is on the screen: the window goes to its corner.
                s.x(["xdotool", "windowmove", "--sync", str(s.window), "0", "0"])
                self.client(s, scenario)
                s.wait_picture([Canvas(*size, BLUE).image()], f"a {size} window, all blue")
                # A screenshot stops at the screen's edge; the window's own size must match too.
                self.assertEqual(s.window_size(), size)
                # The window keeps the size the program gave it; the console is drawn at it.
                self.end_client(s, size=size)

    def test_a_synchronized_frame_is_shown_only_whole(self):
        s = self.start("sync")
        self.client(s, "sync")
        blue = Canvas(800, 400, BLUE).image()
        s.wait_picture([blue], "the first frame, all blue")
        # The second frame's red clear has arrived, its end has not: the blue stays whole.
        shots = 0
        pause_end = time.monotonic() + 0.3
        while time.monotonic() < pause_end or shots < 3:
            self.assertTrue(s.screenshot().data == blue.data, "part of a frame was shown")
            shots += 1
        open(os.path.join(s.cwd, "hold-rest"), "w").close()
        want = Canvas(800, 400, RED)
        want.fill(0, 0, 400, 400, GREEN)
        s.wait_picture([want.image()], "the second frame whole")
        self.end_client(s)

    def test_resizing_back_and_forth_gives_the_memory_back(self):
        s = self.start("flipflops")
        if qv_e2e.sanitized(s.terminal.pid):
            self.skipTest("AddressSanitizer keeps freed memory in quarantine")
        with open(os.path.join(s.cwd, "flips.py"), "w") as f:
            f.write(FLIP_FLOPS % 200)
        before = rss_kib(s.terminal.pid)
        s.line("python3 flips.py")
        self.console += b"python3 flips.py\n\n" + prompt(s.cwd)
        s.wait_console(self.console, size=(16, 16), timeout=120)
        after = rss_kib(s.terminal.pid)
        print(f"\nflip-flops: resident {before // 1024} MiB before, {after // 1024} MiB after")
        # A 1000 x 800 framebuffer is about 3 MiB: none of them may stay behind.
        self.assertLess(after, before + 2048)


if __name__ == "__main__":
    qv_e2e.main()
