#!/usr/bin/env python3
"""Runs every example of docs/protocol.md through qvrender and checks what the text says.

An example is a ```hex block (a whole stream) or a ```perl block (a client, given 8 zero reply
bytes), each after a comment '<!-- check: ... -->' holding what must come out:
  X,Y=RRGGBB   the picture's pixel          size=WxH   the picture's size
  hz=N         the sound's frequency (1 %)  silent     no sound at all
  log=TEXT     qvrender's log holds TEXT (the rest of the comment)

usage: protocol_guide.py GUIDE QVRENDER WORK
"""

import os
import re
import shutil
import subprocess
import sys
import wave

from png_pixels import read_png

EXAMPLE = re.compile(r"<!-- check: (.*?) -->\s*```(hex|perl)\n(.*?)```", re.S)


def stream_of(kind, body):
    if kind == "hex":
        return bytes.fromhex(" ".join(body.split()))
    if shutil.which("perl") is None:
        return None
    done = subprocess.run(["perl", "-e", body], input=bytes(8), capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("perl ended with %d: %s" % (done.returncode, done.stderr.decode()))
    return done.stdout


def rising_crossings(path):
    with wave.open(path) as w:
        raw = w.readframes(w.getnframes())
        seconds = w.getnframes() / w.getframerate()
    samples = [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw), 2)]
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return crossings / seconds, any(samples)


def check(checks, png, wav, log):
    picture = read_png(png)
    hz, sounding = rising_crossings(wav)
    text = checks.split("log=", 1)
    failures = []
    if len(text) == 2 and text[1].strip() not in log:
        failures.append("log lacks '%s'" % text[1].strip())
    for item in text[0].split():
        name, _, value = item.partition("=")
        if item == "silent":
            ok, seen = not sounding, "sound"
        elif name == "hz":
            ok, seen = abs(hz - float(value)) <= float(value) / 100, "%.1f Hz" % hz
        elif name == "size":
            seen = "%dx%d" % (picture.width, picture.height)
            ok = seen == value
        else:
            x, y = (int(v) for v in name.split(","))
            seen = "%02X%02X%02X" % picture.pixel(x, y)
            ok = seen == value.upper()
        if not ok:
            failures.append("%s: got %s" % (item, seen))
    return failures


def main():
    guide, qvrender, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    with open(guide, encoding="utf-8") as f:
        examples = EXAMPLE.findall(f.read())
    if not examples:
        sys.exit("no examples found in %s" % guide)
    failed, ran = 0, 0
    for number, (checks, kind, body) in enumerate(examples, 1):
        stream = stream_of(kind, body)
        if stream is None:
            print("example %d (%s): skipped, no interpreter" % (number, kind))
            continue
        base = os.path.join(work, "example%d" % number)
        for ext in (".png", ".wav"):
            if os.path.exists(base + ext):
                os.remove(base + ext)
        with open(base + ".bin", "wb") as f:
            f.write(stream)
        done = subprocess.run([qvrender, "-a", base + ".wav", "-t", "1", base + ".bin", base + ".png"],
                              capture_output=True, text=True, timeout=120)
        failures = ["qvrender: " + done.stderr.strip()] if done.returncode else \
            check(checks, base + ".png", base + ".wav", done.stdout)
        ran += 1
        if failures:
            failed += 1
            print("example %d (%s) '%s': %s" % (number, kind, body.strip()[:40], "; ".join(failures)))
    print("%d passed, %d failed" % (ran - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
