"""Sound of the real Terminal, captured by SDL's disk audio driver: a client's square wave
comes out sample-exact, and the stream is silent once the client has ended."""
import time

import qv_e2e
from qv_e2e import TerminalCase


def runs(values):
    """(value, length) of each run of equal samples."""
    result = []
    for v in values:
        if result and result[-1][0] == v:
            result[-1][1] += 1
        else:
            result.append([v, 1])
    return [tuple(r) for r in result]


class Sound(TerminalCase):
    def test_square_wave_then_silence(self):
        s = self.start("tone")
        line = s.start_client("tone")
        s.client_reply()
        time.sleep(1.0)
        s.release_client()
        self.finish(s, line)
        time.sleep(0.5)
        s.close_window()
        self.assertEqual(s.wait_exit(), 0)

        stream = s.samples()
        sounding = [i for i, v in enumerate(stream) if v != 0]
        self.assertTrue(sounding, "the tone never sounded")
        first, last = sounding[0], sounding[-1]
        tone = runs(stream[first:last + 1])
        # A period of 100 samples at 44100 Hz: 50 high, 50 low; the first and last run may
        # be cut by the start and end of the tone.
        self.assertGreater(len(tone), 40, "less than 0.4 s of tone")
        self.assertEqual({v for v, _ in tone}, {8000, -8000})
        inner = tone[1:-1]
        self.assertEqual([n for _, n in inner], [50] * len(inner))
        self.assertTrue(all(a[0] == -b[0] for a, b in zip(tone, tone[1:])))
        # Silence from the client's end to the terminal's close, at least 0.3 s of it.
        self.assertGreater(len(stream) - 1 - last, int(0.3 * 44100))


if __name__ == "__main__":
    qv_e2e.main()
