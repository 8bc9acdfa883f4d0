#!/usr/bin/env python3
"""Runs one example program as Terminal would start it, without a window, and checks what it
drew through qvrender.

  headless: 8 zero reply bytes and no features. The program must end by itself after its 120
            frames, use no extension, and leave exactly the expected picture.
  paced:    QUORVANE_FEATURES="sync input" and a script of event records after the reply:
            frames presented, Right held for ten frames, then Escape. The program must ask
            for events, draw 26 synchronized frames, move right while the key is held and quit.

usage: run_example.py --qvrender EXE [--emulator CMD] --work DIR --scenario NAME
                      [--expect PNG] -- PROGRAM [ARG...]
"""

import argparse
import os
import struct
import subprocess
import sys

from png_pixels import read_png

BACKGROUND = (20, 24, 40)
BALL = (250, 200, 40)
TEXT_CELL = (0, 0, 0)
RADIUS = 16

_FIXED = {0x04: 2, 0x08: 2, 0x21: 3}
_FIXED.update(dict.fromkeys((0x07, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12, 0x20), 5))


def opcodes(stream):
    """The opcode of every command, walking the stream as the terminal does."""
    found, at = [], 0
    while at < len(stream):
        op = stream[at]
        if op == 0x05 and at + 5 <= len(stream):
            w, h = struct.unpack_from("<HH", stream, at + 1)
            length = 5 + w * h * 4
        elif op == 0x14 and at + 5 <= len(stream):
            length = 5 + struct.unpack_from("<H", stream, at + 3)[0]
        else:
            length = _FIXED.get(op, 1)
        if at + length > len(stream):
            raise AssertionError("command 0x%02X at byte %d is cut short" % (op, at))
        found.append(op)
        at += length
    return found


def record(type_, code=0):
    return struct.pack("<BBHhh", type_, 0, code, 0, 0)


FRAME, KEY_DOWN, KEY_UP = 9, 1, 2
RIGHT, ESCAPE = 0x27, 0x1B
SCENARIOS = {
    "headless": {
        "features": None,
        "input": bytes(8),
        "frames": 120,
        "ball": (568, 209),
        "label": "bounces: 2",
    },
    "paced": {
        "features": "sync input",
        "input": bytes(8) + record(FRAME) * 10 + record(KEY_DOWN, RIGHT) + record(FRAME) * 10
        + record(KEY_UP, RIGHT) + record(FRAME) * 5 + record(KEY_DOWN, ESCAPE),
        "frames": 26,
        "ball": (570, 278),
        "label": "bounces: 0",
    },
}


def check_stream(ops, scenario):
    frames = ops.count(0x06)
    if ops[0] != 0x01:
        raise AssertionError("the first byte is 0x%02X, not the hello byte" % ops[0])
    if frames != scenario["frames"]:
        raise AssertionError("%d frames drawn, expected %d" % (frames, scenario["frames"]))
    extensions = [op for op in ops if 0x30 <= op <= 0x33]
    if scenario["features"] is None and extensions:
        raise AssertionError("extension opcodes used without the features: %s" % extensions)
    if scenario["features"] is not None:
        expected = [0x32] + [0x30, 0x31] * frames
        if extensions != expected:
            raise AssertionError("expected input on and %d synchronized frames" % frames)


def check_picture(picture, scenario, expect_path):
    x, y = scenario["ball"]
    width = 10 * len(scenario["label"])
    checks = [
        ((x, y), BALL), ((x - RADIUS, y), BALL), ((x + RADIUS, y), BALL), ((x, y + RADIUS), BALL),
        ((x + RADIUS + 1, y), BACKGROUND), ((x, y - RADIUS - 1), BACKGROUND),
        ((0, 399), BACKGROUND), ((799, 0), BACKGROUND),
        # Text cells are opaque: their empty rows show the cell background, not the clear.
        ((8, 8), TEXT_CELL), ((8 + width - 1, 27), TEXT_CELL), ((8 + width, 8), BACKGROUND),
    ]
    bad = ["%s is %s, expected %s" % (where, picture.pixel(*where), colour)
           for where, colour in checks if picture.pixel(*where) != colour]
    label = [picture.pixel(px, py) for py in range(8, 28) for px in range(8, 8 + width)]
    if (255, 255, 255) not in label:
        bad.append("no white pixel in the label")
    if expect_path:
        expected = read_png(expect_path)
        if (expected.width, expected.height) != (picture.width, picture.height):
            bad.append("picture is %dx%d, expected %dx%d" % (picture.width, picture.height,
                                                            expected.width, expected.height))
        else:
            rows = [i for i in range(picture.height) if picture.rows[i] != expected.rows[i]]
            if rows:
                bad.append("%d rows differ from %s, the first %d" % (len(rows), expect_path, rows[0]))
    if bad:
        raise AssertionError("; ".join(bad))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qvrender", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("--scenario", choices=sorted(SCENARIOS), required=True)
    parser.add_argument("--expect")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    scenario = SCENARIOS[args.scenario]
    emulator = args.emulator.split()
    os.makedirs(args.work, exist_ok=True)

    env = dict(os.environ)
    env.pop("QUORVANE_FEATURES", None)
    if scenario["features"]:
        env["QUORVANE_FEATURES"] = scenario["features"]
    done = subprocess.run(emulator + args.program, input=scenario["input"], capture_output=True,
                          env=env, timeout=120)
    if done.returncode != 0:
        sys.exit("the program ended with %d: %s" % (done.returncode, done.stderr.decode(errors="replace")))
    stream_path = os.path.join(args.work, args.scenario + ".bin")
    picture_path = os.path.join(args.work, args.scenario + ".png")
    with open(stream_path, "wb") as f:
        f.write(done.stdout)
    check_stream(opcodes(done.stdout), scenario)

    if os.path.exists(picture_path):
        os.remove(picture_path)
    rendered = subprocess.run(emulator + [args.qvrender, stream_path, picture_path],
                              capture_output=True, timeout=120)
    if rendered.returncode != 0:
        sys.exit("qvrender failed: %s" % rendered.stderr.decode(errors="replace"))
    check_picture(read_png(picture_path), scenario, args.expect)
    print("%s: %d bytes, picture as expected" % (args.scenario, len(done.stdout)))


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        sys.exit("FAILED: %s" % failure)
