"""Each method's exact bytes, the buffering, and the commands too long for one write."""

import io
import unittest

import quorvane as qv


def opened():
    out = io.BytesIO()
    t = qv.open(io.BytesIO(bytes(8)), out)
    out.seek(0)
    out.truncate()
    return t, out


class CommandBytes(unittest.TestCase):
    CASES = [
        ("reset", lambda t: t.reset(), "03"),
        ("clear", lambda t: t.clear(), "06"),
        ("color is sent blue, green, red, alpha", lambda t: t.color(255, 128, 1, 200), "09 01 80 ff c8"),
        ("color is opaque unless told", lambda t: t.color(1, 2, 3), "09 03 02 01 ff"),
        ("color clamped to 0..255", lambda t: t.color(300, -5, 0), "09 00 00 ff ff"),
        ("move, negative x", lambda t: t.move(-5, 10), "0a fb ff 0a 00"),
        ("move clamped to i16", lambda t: t.move(40000, -40000), "0a ff 7f 00 80"),
        ("move takes floats", lambda t: t.move(10.9, 2.2), "0a 0a 00 02 00"),
        ("line", lambda t: t.line(100, 50), "10 64 00 32 00"),
        ("rect", lambda t: t.rect(640, 0), "11 80 02 00 00"),
        ("rect clamped to u16", lambda t: t.rect(-3, 70000), "11 00 00 ff ff"),
        ("ellipse", lambda t: t.ellipse(12, 7), "12 0c 00 07 00"),
        ("text", lambda t: t.text("Hi"), "14 00 00 02 00 48 69"),
        ("text as bytes", lambda t: t.text(b"\x01\n"), "14 00 00 02 00 01 0a"),
        ("text outside Latin-1", lambda t: t.text("\u20ac"), "14 00 00 01 00 3f"),
        ("empty text sends nothing", lambda t: t.text(""), ""),
        ("select", lambda t: t.select(7), "04 07"),
        ("select clamped to u8", lambda t: t.select(300), "04 ff"),
        ("load ARGB integers", lambda t: t.load(2, 1, [0xFF102030, 0x80AABBCC]),
         "05 02 00 01 00 30 20 10 ff cc bb aa 80"),
        ("load wire-order bytes", lambda t: t.load(1, 1, b"\x01\x02\x03\x04"), "05 01 00 01 00 01 02 03 04"),
        ("load an empty bitmap", lambda t: t.load(0, 5, []), "05 00 00 05 00"),
        ("blit", lambda t: t.blit(), "13"),
        ("scale", lambda t: t.scale(3), "08 03"),
        ("resize", lambda t: t.resize(640, 480), "07 80 02 e0 01"),
        ("tone", lambda t: t.tone(2, qv.WAVE_TRIANGLE, 441), "20 02 02 b9 01"),
        ("volume", lambda t: t.volume(1, 50), "21 01 32"),
        ("master", lambda t: t.master(80, 512), "0b 50 00 00 02"),
    ]

    def test_each_method_buffers_its_bytes_until_flush(self):
        for name, call, expected in self.CASES:
            with self.subTest(name):
                t, out = opened()
                call(t)
                self.assertEqual(out.getvalue(), b"")
                t.flush()
                self.assertEqual(out.getvalue(), bytes.fromhex(expected))

    def test_frame_input_and_close_write_at_once(self):
        cases = [
            ("frame_end", lambda t: (t.frame_begin(), t.rect(1, 1), t.frame_end()), "30 11 01 00 01 00 31"),
            ("input on", lambda t: t.input(), "32"),
            ("input off", lambda t: t.input(False), "33"),
            ("close", lambda t: (t.clear(), t.close()), "06"),
        ]
        for name, call, expected in cases:
            with self.subTest(name):
                t, out = opened()
                call(t)
                self.assertEqual(out.getvalue(), bytes.fromhex(expected))

    def test_frame_context_sends_the_frame_it_wraps(self):
        t, out = opened()
        with t.frame():
            t.color(0, 0, 0)
            t.clear()
        self.assertEqual(out.getvalue(), bytes.fromhex("30 09 00 00 00 ff 06 31"))

    def test_load_rejects_the_wrong_number_of_pixels(self):
        t, out = opened()
        for pixels in ([1, 2, 3], b"\x00" * 7, [-1, 0]):
            with self.subTest(pixels=pixels), self.assertRaises((ValueError, OverflowError)):
                t.load(2, 1, pixels)
        t.flush()
        self.assertEqual(out.getvalue(), b"")


class LongCommands(unittest.TestCase):
    def test_text_past_65535_bytes_is_cut_after_a_line_end(self):
        t, out = opened()
        t.text("a" * 40000 + "\n" + "b" * 29999)
        t.flush()
        data = out.getvalue()
        self.assertEqual(data[:5], bytes.fromhex("14 00 00 41 9c"))
        self.assertEqual(data[5 + 40000:5 + 40001 + 5], b"\n" + bytes.fromhex("14 00 00 2f 75"))
        self.assertEqual(len(data), 70010)

    def test_text_without_line_end_is_cut_at_the_limit(self):
        t, out = opened()
        t.text("a" * 70000)
        t.flush()
        data = out.getvalue()
        self.assertEqual(data[:5], bytes.fromhex("14 00 00 ff ff"))
        self.assertEqual(data[5 + 65535:5 + 65540], bytes.fromhex("14 00 00 71 11"))
        self.assertEqual(data.count(b"a"), 70000)

    def test_a_large_bitmap_goes_through_whole_and_in_order(self):
        t, out = opened()
        pixels = [(i * 2654435761) & 0xFFFFFFFF for i in range(300 * 200)]
        t.clear()
        t.load(300, 200, pixels)
        t.blit()
        t.flush()
        wire = b"".join(p.to_bytes(4, "little") for p in pixels)
        self.assertEqual(out.getvalue(), b"\x06" + bytes.fromhex("05 2c 01 c8 00") + wire + b"\x13")


if __name__ == "__main__":
    unittest.main()
