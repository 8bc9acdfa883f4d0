"""Draw and beep inside Quorvane I's Terminal by writing its command stream.

    import quorvane as qv
    t = qv.open()
    t.color(255, 0, 0)
    t.rect(10, 10)
    t.flush()
"""

import os
import sys

from .events import Event
from .protocol import *  # noqa: F401,F403 (the constants are the package's own API)
from .protocol import OP_HELLO, REPLY_BYTES
from .terminal import NotStartedError, Terminal

__version__ = "1.0.0"


def _read_reply(fd, file):
    reply = b""
    while len(reply) < REPLY_BYTES:
        wanted = REPLY_BYTES - len(reply)
        piece = os.read(fd, wanted) if fd is not None else file.read(wanted)
        if not piece:
            break
        reply += piece
    return reply


def open(input=None, output=None):
    """The handshake: writes the hello byte and reads the terminal's 8 reply bytes.

    Returns the Terminal connection; raises NotStartedError when fewer than 8 bytes came.
    input and output default to the binary standard input and output; given, they are binary
    file objects (input may also be a descriptor). With the real standard output, print()
    writes to standard error from then on, so a stray debug line cannot break the stream."""
    if output is None:
        output = sys.stdout.buffer
        sys.stdout.flush()
        sys.stdout = sys.stderr
    if input is None:
        input = sys.stdin.buffer
    fd = input if isinstance(input, int) else _fileno(input)
    file = None if isinstance(input, int) else input
    # The hello byte alone and at once: the terminal looks at the first piece it reads.
    output.write(bytes((OP_HELLO,)))
    output.flush()
    reply = _read_reply(fd, file)
    if len(reply) < REPLY_BYTES:
        raise NotStartedError("not started by Quorvane I's Terminal: %d of %d reply bytes"
                              % (len(reply), REPLY_BYTES))
    return Terminal(int.from_bytes(reply, "little"), output, fd, file)


def _fileno(stream):
    """The descriptor behind a stream, or None for one without (an in-memory file)."""
    try:
        return stream.fileno()
    except (AttributeError, OSError, ValueError):
        return None
