"""Event records from a real pipe: whole, in pieces, of unknown types, and at the end."""

import io
import os
import unittest

import quorvane as qv


def record(type_, mods=0, code=0, x=0, y=0):
    return bytes((type_, mods)) + code.to_bytes(2, "little") + x.to_bytes(2, "little", signed=True) \
        + y.to_bytes(2, "little", signed=True)


class Events(unittest.TestCase):
    def setUp(self):
        self.read, self.write = os.pipe()
        os.write(self.write, bytes(8))
        self.t = qv.open(self.read, io.BytesIO())
        self.t.input()

    def tearDown(self):
        os.close(self.read)
        if self.write is not None:
            os.close(self.write)

    def feed(self, data):
        os.write(self.write, data)

    def end(self):
        os.close(self.write)
        self.write = None

    def test_records_decode_field_by_field(self):
        cases = [
            (record(1, qv.MOD_SHIFT | qv.MOD_CTRL, qv.KEY_LEFT), (qv.EV_KEY_DOWN, 3, 0x25, 0, 0)),
            (record(3, 0, 0x20AC), (qv.EV_TEXT, 0, 0x20AC, 0, 0)),
            (record(4, 0, 1, -3, 500), (qv.EV_POINTER, 0, 1, -3, 500)),
            (record(7, 0, 0, 0, -2), (qv.EV_WHEEL, 0, 0, 0, -2)),
            (record(8, 0, 0, 1024, 768), (qv.EV_RESIZE, 0, 0, 1024, 768)),
            (record(9, 0, 0xFFFF), (qv.EV_FRAME, 0, 0xFFFF, 0, 0)),
        ]
        self.feed(b"".join(r for r, _ in cases))
        for _, expected in cases:
            self.assertEqual(tuple(self.t.poll()), expected)
        self.assertIsNone(self.t.poll())

    def test_a_partial_record_waits_for_its_other_bytes(self):
        frame = record(9, 0, 0x1234)
        self.assertIsNone(self.t.poll())
        self.feed(record(2, 0, qv.KEY_ESCAPE) + frame[:3])
        self.assertEqual(self.t.poll().type, qv.EV_KEY_UP)
        self.assertIsNone(self.t.poll())
        self.assertIsNone(self.t.wait(20))
        self.feed(frame[3:])
        self.assertEqual(self.t.wait(5000), qv.Event(qv.EV_FRAME, 0, 0x1234, 0, 0))

    def test_unknown_types_are_skipped(self):
        self.feed(record(0) + record(11) + record(255) + record(10, 0, 1))
        self.assertEqual(list(self.t.events()), [qv.Event(qv.EV_FOCUS, 0, 1, 0, 0)])

    def test_events_yields_what_has_arrived_without_waiting(self):
        self.assertEqual(list(self.t.events()), [])
        self.feed(record(5, 0, 1, 10, 20) + record(6, 0, 1, 10, 20))
        self.assertEqual([e.type for e in self.t.events()], [qv.EV_BUTTON_DOWN, qv.EV_BUTTON_UP])

    def test_at_the_end_of_input_nothing_blocks(self):
        self.feed(record(1, 0, qv.KEY_SPACE))
        self.end()
        self.assertEqual(self.t.wait(1000).code, qv.KEY_SPACE)
        self.assertIsNone(self.t.poll())
        self.assertIsNone(self.t.wait(30))
        self.assertIsNone(self.t.wait(0))


if __name__ == "__main__":
    unittest.main()
