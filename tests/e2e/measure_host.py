"""Measures the real Terminal under Xvfb and prints the figures; not a pass/fail test.

    python3 measure_host.py --terminal build/native/bin/Terminal --bin build/native/bin \
        --work build/native/measure

Terminal runs under strace, which stops it only at the traced system calls (seccomp filter),
so the timestamps of its process starts, its child reaping and its per-frame sleep give:
start-up to the first presented frame (the first frame's sleep follows its presentation),
frame times, and the time from a command's start to its end being seen. CPU use comes from
/proc without strace. The audio buffer is read from how the disk driver's file grows.
"""
import os
import re
import statistics
import subprocess
import sys
import time

import qv_e2e
from qv_e2e import Session, wait_until

TRACED = "execve,clone,clone3,vfork,wait4,clock_nanosleep,nanosleep"
LINE = re.compile(r"^(\d+) +(\d+\.\d+) (\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+) +\d+\.\d+ <\.\.\. \w+ resumed>(.*)$")
# A wait4 that returned a process id (not 0, not an error, not split by another thread).
REAPED = re.compile(r"\) = [1-9]\d*$")


class TracedSession(Session):
    """A session whose Terminal runs under strace, writing to self.trace."""

    def start_terminal(self):
        self.trace = os.path.join(self.dir, "trace.txt")
        real = qv_e2e.CONFIG.terminal
        wrapper = os.path.join(self.dir, "traced.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec strace -f --seccomp-bpf -qq -ttt -e trace={TRACED} "
                    f"-o {self.trace} {real}\n")
        os.chmod(wrapper, 0o755)
        qv_e2e.CONFIG.terminal = wrapper
        try:
            super().start_terminal()
        finally:
            qv_e2e.CONFIG.terminal = real

    def events(self):
        """(pid, time, call, rest) of every traced call so far; a call that strace split
        because another thread ran ("<unfinished ...>", "<... resumed>") is joined again."""
        result, unfinished = [], {}
        with open(self.trace) as f:
            for line in f:
                m = LINE.match(line)
                if m and line.rstrip().endswith("<unfinished ...>"):
                    unfinished[int(m[1])] = (float(m[2]), m[3], m[4])
                elif m:
                    result.append((int(m[1]), float(m[2]), m[3], m[4].rstrip()))
                elif (r := RESUMED.match(line)) and int(r[1]) in unfinished:
                    start, call, head = unfinished.pop(int(r[1]))
                    result.append((int(r[1]), start, call, head + r[2].rstrip()))
        return result

    def main_pid(self):
        return next(pid for pid, _, call, rest in self.events()
                    if call == "execve" and "Terminal" in rest)

    def sleeps(self, since=0.0):
        main = self.main_pid()
        return [t for pid, t, call, _ in self.events()
                if pid == main and call in ("clock_nanosleep", "nanosleep") and t >= since]


def frame_times(sleeps):
    return [b - a for a, b in zip(sleeps, sleeps[1:])]


def describe(times):
    ms = sorted(1000 * t for t in times)
    return (f"median {statistics.median(ms):.1f} ms, 95th percentile "
            f"{ms[int(0.95 * (len(ms) - 1))]:.1f} ms, max {ms[-1]:.1f} ms over {len(ms)} frames")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def command_time(s, line):
    """Seconds from the shell's start to the terminal reaping it, for one typed command."""
    start = time.time()
    s.line(line)
    main = s.main_pid()

    def reaped():
        spawned = [(t, rest) for pid, t, call, rest in s.events()
                   if pid == main and call in ("clone", "clone3", "vfork") and t >= start]
        ended = [t for pid, t, call, rest in s.events()
                 if pid == main and call == "wait4" and t >= start and REAPED.search(rest)]
        return spawned and ended and (spawned[0][0], ended[0])

    try:
        began, ended = wait_until(reaped, 60, f"'{line}' to end")
    except AssertionError:
        s.screenshot().save(os.path.join(qv_e2e.CONFIG.work, "command-timeout.ppm"))
        raise
    return ended - began


def measure_startup_and_idle():
    with TracedSession("measure-idle") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        time.sleep(3)
        events = s.events()
        main = s.main_pid()
        exec_time = next(t for pid, t, call, _ in events if pid == main and call == "execve")
        first_sleep = s.sleeps()[0]
        print(f"start-up to the first presented frame: {1000 * (first_sleep - exec_time):.0f} ms")
        print(f"idle frame period: {describe(frame_times(s.sleeps())[5:])}")


def measure_cpu_idle():
    with Session("measure-cpu") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        time.sleep(1)
        before, t0 = cpu_seconds(s.terminal.pid), time.monotonic()
        time.sleep(10)
        used = cpu_seconds(s.terminal.pid) - before
        print(f"CPU use while idle: {100 * used / (time.monotonic() - t0):.2f} % of one core")

        # What SDL granted for the device's callback buffer, read from the running process.
        out = subprocess.run(["gdb", "-batch", "-p", str(s.terminal.pid), "-ex",
                              "print '(anonymous namespace)::ObtainedFrames'"],
                             capture_output=True, text=True).stdout
        granted = re.findall(r"\$1 = (\d+)", out)
        if granted:
            frames = int(granted[0])
            print(f"audio device buffer (SDL disk driver): "
                  f"{frames} frames = {1000 * frames / 44100:.1f} ms")


def measure_big_console_and_cat():
    with TracedSession("measure-big") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        text = os.path.join(s.cwd, "big.txt")
        line = b"The quick brown fox jumps over the lazy dog, 0123456789 times over again.\n"
        with open(text, "wb") as f:
            f.write(line * (50_000_000 // len(line)))
        print(f"cat of a {os.path.getsize(text) / 1e6:.0f} MB text file, from the shell's start "
              f"to its end being seen: {1000 * command_time(s, 'cat big.txt'):.0f} ms")
        elapsed = command_time(s, "cat big.txt big.txt")
        print(f"cat of 100 MB: {1000 * elapsed:.0f} ms")
        time.sleep(1)
        since = time.time()
        time.sleep(3)
        print(f"idle frame period with 150 MB of console text: {describe(frame_times(s.sleeps(since)))}")
        print(f"Terminal's resident memory: {qv_e2e.rss_kib(s.main_pid()) / 1024:.0f} MiB")


if __name__ == "__main__":
    sys.argv = qv_e2e.parse_arguments()
    qv_e2e.become_subreaper()
    measure_startup_and_idle()
    measure_cpu_idle()
    measure_big_console_and_cat()
