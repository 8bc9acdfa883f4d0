"""The handshake, what a program learns from its environment and window, and print()."""

import io
import os
import subprocess
import sys
import unittest
from unittest import mock

import quorvane as qv

KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "kit", "python")


class Handshake(unittest.TestCase):
    CASES = [
        ("8 zero bytes (headless)", bytes(8), 0),
        ("line ends and 1A taken byte for byte", bytes.fromhex("0d 0a 1a 00 00 00 00 80"), 0x80000000001A0A0D),
    ]

    def test_the_reply_becomes_the_window(self):
        for name, reply, window in self.CASES:
            with self.subTest(name):
                out = io.BytesIO()
                t = qv.open(io.BytesIO(reply), out)
                self.assertEqual(out.getvalue(), b"\x01")
                self.assertEqual(t.window, window)

    def test_a_reply_in_pieces_through_a_pipe(self):
        read, write = os.pipe()
        try:
            os.write(write, b"\x01\x02\x03")
            os.write(write, b"\x04\x05\x06\x07\x08")
            t = qv.open(read, io.BytesIO())
            self.assertEqual(t.window, 0x0807060504030201)
        finally:
            os.close(read)
            os.close(write)

    def test_a_short_reply_is_an_error(self):
        for reply in (b"", b"\x00" * 7):
            with self.subTest(length=len(reply)):
                out = io.BytesIO()
                with self.assertRaises(qv.NotStartedError):
                    qv.open(io.BytesIO(reply), out)
                self.assertEqual(out.getvalue(), b"\x01")


class Features(unittest.TestCase):
    CASES = [
        ("sync input", "sync", True),
        ("sync input", "input", True),
        ("  input   sync ", "sync", True),
        ("sync input", "syn", False),
        ("synchronized", "sync", False),
        ("sync input", "sync input", False),
        ("sync input", "", False),
        ("", "sync", False),
        (None, "sync", False),
    ]

    def test_has_matches_whole_names(self):
        t = qv.open(io.BytesIO(bytes(8)), io.BytesIO())
        for variable, feature, expected in self.CASES:
            env = {} if variable is None else {"QUORVANE_FEATURES": variable}
            with self.subTest(variable=variable, feature=feature), mock.patch.dict(os.environ, env, clear=True):
                self.assertIs(t.has(feature), expected)


class Size(unittest.TestCase):
    def test_without_a_window_the_area_is_800_by_400_over_the_scale(self):
        cases = [(0, 1, (800, 400)), (0, 2, (400, 200)), (0, 3, (266, 133)), (0, 0, (800, 400)),
                 # A handle the window system does not know: the same, and no crash.
                 (0x7FFFFFF5, 1, (800, 400))]
        for window, scale, expected in cases:
            with self.subTest(window=window, scale=scale):
                t = qv.open(io.BytesIO(window.to_bytes(8, "little")), io.BytesIO())
                t.scale(scale)
                self.assertEqual(t.size(), expected)
                self.assertFalse(t.key(qv.KEY_ESCAPE))

    def test_reset_brings_the_scale_back_to_1(self):
        t = qv.open(io.BytesIO(bytes(8)), io.BytesIO())
        t.scale(4)
        t.reset()
        self.assertEqual(t.size(), (800, 400))


class StandardStreams(unittest.TestCase):
    def test_print_after_open_goes_to_standard_error(self):
        program = ("import quorvane as qv\n"
                   "t = qv.open()\n"
                   "print('debug: x=10')\n"
                   "t.color(1, 2, 3)\n"
                   "t.flush()\n")
        env = dict(os.environ, PYTHONPATH=KIT)
        done = subprocess.run([sys.executable, "-c", program], input=bytes(8), capture_output=True,
                              env=env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, bytes.fromhex("01 09 03 02 01 ff"))
        self.assertIn(b"debug: x=10", done.stderr)

    def test_outside_the_terminal_open_fails_after_the_hello_byte(self):
        program = "import quorvane as qv\nqv.open()\n"
        env = dict(os.environ, PYTHONPATH=KIT)
        done = subprocess.run([sys.executable, "-c", program], input=b"", capture_output=True,
                              env=env, timeout=60)
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(done.stdout, b"\x01")
        self.assertIn(b"NotStartedError", done.stderr)


if __name__ == "__main__":
    unittest.main()
