"""Reads the 8-bit RGB pictures qvrender writes, with the standard library only."""

import itertools
import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def _unfilter(kind, row, prior, bpp):
    # The three common filters without a Python step per byte where it can be avoided.
    if kind == 0:
        return bytearray(row)
    if kind == 1:
        out = bytearray(len(row))
        for c in range(bpp):
            out[c::bpp] = bytes(itertools.accumulate(row[c::bpp], lambda a, b: (a + b) & 0xFF))
        return out
    if kind == 2:
        return bytearray((a + b) & 0xFF for a, b in zip(row, prior))
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = prior[i]
        corner = prior[i - bpp] if i >= bpp else 0
        predictor = (0, left, up, (left + up) // 2, _paeth(left, up, corner))[kind]
        out[i] = (out[i] + predictor) & 0xFF
    return out


class Picture:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour != 2:
        raise ValueError("expected 8-bit RGB, got depth %d colour type %d" % (depth, colour))
    raw = zlib.decompress(idat)
    stride = 3 * width
    rows, prior = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        prior = _unfilter(raw[start], raw[start + 1:start + 1 + stride], prior, 3)
        rows.append(bytes(prior))
    return Picture(width, height, rows)
