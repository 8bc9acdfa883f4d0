"""The demos against a stand-in terminal: pipes to the program, a real 800 x 600 X window on the
harness's private Xvfb whose id is the reply, Q held through xdotool. Checks the exact bytes
each demo sends. Skips without Xvfb or xdotool. The harness comes through PYTHONPATH, which
ctest sets; by hand: PYTHONPATH=tests/e2e python3 stand_in_demos.py --bin BIN --work DIR"""
import os
import select
import shutil
import subprocess
import time
import unittest

import qv_e2e
from qv_e2e import CONFIG, Session

# One frame's clear: OP_CLEAR to opaque black, then the start of the next command.
CLEAR = bytes([0x09, 0x00, 0x00, 0x00, 0xFF, 0x06])


def read_exactly(fd, n, timeout=5):
    """Up to n bytes, waiting at most timeout seconds in all."""
    data = bytearray()
    deadline = time.monotonic() + timeout
    while len(data) < n and time.monotonic() < deadline:
        if not select.select([fd], [], [], 0.05)[0]:
            continue
        chunk = os.read(fd, n - len(data))
        if not chunk:
            break
        data += chunk
    return bytes(data)


class StandIn:
    """The terminal's end of a demo: its window, its pipes and the handshake."""

    def __init__(self, test, session, program):
        self.session = session
        self.window_keeper = subprocess.Popen([qv_e2e.helper("qv_xwindow"), "800", "600"],
                                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                              env=session.environment(),
                                              preexec_fn=qv_e2e.die_with_parent)
        test.addCleanup(self.end)
        self.window = int(self.window_keeper.stdout.readline())
        self.client = subprocess.Popen([os.path.join(CONFIG.bin, program)], cwd=CONFIG.bin,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       env=session.environment(),
                                       preexec_fn=qv_e2e.die_with_parent)
        self.out = self.client.stdout.fileno()
        # As the terminal does it: the hello byte, then the window id, 8 bytes little-endian.
        test.assertEqual(read_exactly(self.out, 1), b"\x01")
        self.client.stdin.write(self.window.to_bytes(8, "little"))
        self.client.stdin.flush()

    def read(self, n):
        return read_exactly(self.out, n)

    def quit_with_q(self):
        """Holds Q down until the client has ended, draining its output (a full pipe would
        block its frame loop before the next key poll); returns its exit status or None."""
        self.session.x(["xdotool", "keydown", "q"])
        deadline = time.monotonic() + 5
        while self.client.poll() is None and time.monotonic() < deadline:
            if select.select([self.out], [], [], 0.01)[0] and not os.read(self.out, 4096):
                time.sleep(0.01)
        self.session.x(["xdotool", "keyup", "q"])
        return self.client.poll()

    def end(self):
        for process in (getattr(self, "client", None), self.window_keeper):
            if process is not None and process.poll() is None:
                process.kill()
            if process is not None:
                process.wait()
                for stream in (process.stdin, process.stdout):
                    stream.close()


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb and xdotool")
class DemoUnderXvfb(unittest.TestCase):
    def start(self, program):
        s = Session(program, launch=False).enter(self)
        return StandIn(self, s, program)

    def test_wireframe_frames_follow_the_window_and_q_ends_it(self):
        demo = self.start("wireframe")
        # One frame and the start of the next: the frame is exactly 481 bytes.
        first = demo.read(481 + 6)
        self.assertEqual(len(first), 487)
        head = bytes([0x09, 0x00, 0x00, 0x00, 0xFF, 0x06, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x1E,
                      0x01, 0x65, 0x01, 0x10, 0x02, 0x02, 0x65, 0x01, 0x0A, 0x02, 0x02, 0x65, 0x01,
                      0x10, 0x90, 0x01, 0xE9, 0x01, 0x0A, 0x90, 0x01, 0xE9, 0x01, 0x10, 0x1E, 0x01,
                      0x65, 0x01])
        self.assertEqual(first[:41], head)
        self.assertEqual(first[426:431], bytes([0x0A, 0x40, 0x01, 0x1C, 0x02]))
        self.assertEqual(first[481:], CLEAR)
        demo.read(481 - 6)

        # A narrower window moves the title to x -30 within a few frames.
        demo.session.x(["xdotool", "windowsize", demo.window, "100", "600"])
        moved = False
        for _ in range(30):
            frame = demo.read(481)
            self.assertEqual(len(frame), 481)
            if frame[426:431] == bytes([0x0A, 0xE2, 0xFF, 0x1C, 0x02]):
                moved = True
                break
        self.assertTrue(moved, "the title never followed the window to width 100")

        self.assertEqual(demo.quit_with_q(), 0)

    def test_bouncing_uploads_the_icon_then_draws_and_q_ends_it(self):
        demo = self.start("bouncing")
        with open(os.path.join(CONFIG.bin, "icon.raw"), "rb") as f:
            icon = f.read()
        self.assertEqual(len(icon), 16384)

        load = demo.read(5 + 16384)
        self.assertEqual(len(load), 5 + 16384)
        self.assertEqual(load[:5], bytes([0x05, 0x40, 0x00, 0x40, 0x00]))
        self.assertTrue(load[5:] == icon, "the pixels are not icon.raw's")

        # The first frame never beeps: 533 bytes, then the next frame's clear.
        first = demo.read(533 + 6)
        self.assertEqual(len(first), 539)
        self.assertEqual(first[:6], CLEAR)
        self.assertEqual(first[533 - 32:533], b"Bouncing Logo\nPress 'Q' to exit.")
        self.assertEqual(first[533:], CLEAR)

        self.assertEqual(demo.quit_with_q(), 0)


if __name__ == "__main__":
    qv_e2e.main()
