"""Input event records: 8 bytes each, little-endian, kept until complete."""

import collections
import struct

from . import protocol

Event = collections.namedtuple("Event", "type mods code x y")

_RECORD = struct.Struct("<BBHhh")
_KNOWN = range(protocol.EV_KEY_DOWN, protocol.EV_FOCUS + 1)


class EventDecoder:
    """Takes bytes in any pieces and gives back whole events of known types."""

    def __init__(self):
        self._pending = bytearray()

    def feed(self, data):
        self._pending += data

    def take(self):
        """The next complete event, or None; a partial record waits for its other bytes."""
        while len(self._pending) >= protocol.RECORD_BYTES:
            record = Event(*_RECORD.unpack_from(self._pending))
            del self._pending[:protocol.RECORD_BYTES]
            # A later terminal's types are skipped, as are records that are no event at all.
            if record.type in _KNOWN:
                return record
        return None
