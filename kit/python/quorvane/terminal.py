"""The connection to Terminal: the handshake, the command encoders and the event reader."""

import array
import contextlib
import os
import struct
import sys
import time

from . import pipes, protocol
from .events import EventDecoder
from .window import Window

# Past this many buffered bytes the commands are written at once, so memory stays flat.
_WRITE_FROM = 1 << 16
_TEXT_LIMIT = 0xFFFF
_U16 = struct.Struct("<H")
_TWO_U16 = struct.Struct("<BHH")
_TWO_I16 = struct.Struct("<Bhh")


class NotStartedError(ConnectionError):
    """The terminal's 8 reply bytes did not come: the program was not started by Terminal."""


def _clamp(value, low, high):
    value = int(value)
    return low if value < low else high if value > high else value


def _pixel_bytes(pixels, count):
    """0xAARRGGBB integers, or bytes already in wire order, as blue, green, red, alpha."""
    if isinstance(pixels, (bytes, bytearray, memoryview)):
        data = bytes(pixels)
        if len(data) != count * 4:
            raise ValueError("expected %d pixel bytes, got %d" % (count * 4, len(data)))
        return data
    code = "I" if array.array("I").itemsize == 4 else "L"
    words = array.array(code, pixels)
    if len(words) != count:
        raise ValueError("expected %d pixels, got %d" % (count, len(words)))
    if sys.byteorder == "big":
        words.byteswap()
    return words.tobytes()


class Terminal:
    """One connection to Terminal. Commands collect in a buffer until flush() or frame_end()."""

    def __init__(self, window, output, input_fd, input_file):
        self._out = output
        self._in_fd = input_fd
        self._in_file = input_file
        self._buffer = bytearray()
        self._decoder = EventDecoder()
        self._input_ended = False
        self._scale = 1
        self._window = Window(window)

    @property
    def window(self):
        """The window handle of the reply; 0 when there is no window (headless)."""
        return self._window.handle

    # ---- writing ----

    def _put(self, data):
        self._buffer += data
        if len(self._buffer) >= _WRITE_FROM:
            self.flush()

    def flush(self):
        if self._buffer:
            data, self._buffer = bytes(self._buffer), bytearray()
            self._out.write(data)
        self._out.flush()

    def close(self):
        self.flush()
        self._window.close()

    def _point(self, opcode, x, y):
        self._put(_TWO_I16.pack(opcode, _clamp(x, -32768, 32767), _clamp(y, -32768, 32767)))

    def _pair(self, opcode, a, b):
        self._put(_TWO_U16.pack(opcode, _clamp(a, 0, 0xFFFF), _clamp(b, 0, 0xFFFF)))

    def _byte(self, opcode, value):
        self._put(bytes((opcode, _clamp(value, 0, 255))))

    def reset(self):
        self._scale = 1
        self._put(bytes((protocol.OP_RESET,)))

    def clear(self):
        self._put(bytes((protocol.OP_CLEAR,)))

    def color(self, r, g, b, a=255):
        self._put(bytes((protocol.OP_COLOR, _clamp(b, 0, 255), _clamp(g, 0, 255),
                         _clamp(r, 0, 255), _clamp(a, 0, 255))))

    def move(self, x, y):
        self._point(protocol.OP_MOVE, x, y)

    def line(self, x, y):
        self._point(protocol.OP_LINE, x, y)

    def rect(self, w, h):
        self._pair(protocol.OP_RECT, w, h)

    def ellipse(self, rx, ry):
        self._pair(protocol.OP_ELLIPSE, rx, ry)

    def resize(self, w, h):
        self._pair(protocol.OP_RESIZE, w, h)

    def master(self, percent, pitch=256):
        self._pair(protocol.OP_MASTER, percent, pitch)

    def text(self, text):
        """Text at the pen; str is sent as Latin-1 (other characters as '?'), bytes as they are.

        More than 65535 bytes go as several commands, cut after a line end where one is near,
        so each command starts where the line end put the pen."""
        data = text.encode("latin-1", "replace") if isinstance(text, str) else bytes(text)
        while data:
            take = min(len(data), _TEXT_LIMIT)
            if take < len(data):
                take = data.rfind(b"\n", 0, take) + 1 or take
            self._put(bytes((protocol.OP_TEXT, 0, 0)) + _U16.pack(take) + data[:take])
            data = data[take:]

    def select(self, bitmap_id):
        self._byte(protocol.OP_SELECT, bitmap_id)

    def load(self, w, h, pixels):
        """A w x h bitmap under the selected id: 0xAARRGGBB integers or wire-order bytes."""
        w, h = _clamp(w, 0, 0xFFFF), _clamp(h, 0, 0xFFFF)
        data = _pixel_bytes(pixels, w * h)
        self._put(_TWO_U16.pack(protocol.OP_LOAD, w, h))
        self._put(data)

    def blit(self):
        self._put(bytes((protocol.OP_BLIT,)))

    def scale(self, s):
        s = _clamp(s, 0, 255)
        self._scale = s or 1
        self._byte(protocol.OP_SCALE, s)

    def tone(self, channel, waveform, hz):
        self._put(bytes((protocol.OP_TONE, _clamp(channel, 0, 255), _clamp(waveform, 0, 255)))
                  + _U16.pack(_clamp(hz, 0, 0xFFFF)))

    def volume(self, channel, percent):
        self._put(bytes((protocol.OP_VOLUME, _clamp(channel, 0, 255), _clamp(percent, 0, 255))))

    def frame_begin(self):
        self._put(bytes((protocol.OP_FRAME_BEGIN,)))

    def frame_end(self):
        self._put(bytes((protocol.OP_FRAME_END,)))
        self.flush()

    @contextlib.contextmanager
    def frame(self):
        """with t.frame(): ... draws one synchronized frame and sends it."""
        self.frame_begin()
        yield self
        self.frame_end()

    def input(self, on=True):
        self._put(bytes((protocol.OP_INPUT_ON if on else protocol.OP_INPUT_OFF,)))
        self.flush()

    # ---- asking ----

    def size(self):
        """The drawing area (w, h): the window's client size divided by the display scale."""
        w, h = self._window.size()
        return w // self._scale, h // self._scale

    def key(self, code):
        """Whether the key is held now, whatever window has the focus."""
        return self._window.key(code)

    @staticmethod
    def has(feature):
        names = os.environ.get("QUORVANE_FEATURES", "").split()
        return bool(feature) and feature in names

    # ---- events ----

    def _fill(self, timeout_ms):
        """One read of what standard input holds, if anything comes within the timeout."""
        if self._input_ended:
            return False
        if self._in_fd is not None:
            if not pipes.readable(self._in_fd, timeout_ms):
                return False
            data = os.read(self._in_fd, 4096)
        else:
            data = self._in_file.read(4096)
        if not data:
            self._input_ended = True
            return False
        self._decoder.feed(data)
        return True

    def poll(self):
        """The next event, or None when none has arrived. Never blocks."""
        event = self._decoder.take()
        if event is None and self._fill(0):
            event = self._decoder.take()
        return event

    def wait(self, timeout_ms=None):
        """The next event, waiting up to timeout_ms (None or negative: as long as it takes)."""
        event = self.poll()
        forever = timeout_ms is None or timeout_ms < 0
        deadline = None if forever else time.monotonic() + timeout_ms / 1000
        while event is None:
            left = -1 if forever else max(0, int((deadline - time.monotonic()) * 1000))
            # Ended input never brings an event: sleeping keeps a paced loop paced.
            if self._input_ended:
                time.sleep(1 if forever else left / 1000)
                return None
            if self._fill(left):
                event = self.poll()
            elif not forever and left == 0:
                return None
        return event

    def events(self):
        """for ev in t.events(): every event that has arrived, without waiting."""
        event = self.poll()
        while event is not None:
            yield event
            event = self.poll()

    @staticmethod
    def sleep(ms):
        if ms > 0:
            time.sleep(ms / 1000)
