"""Measures the real Terminal under Xvfb and prints the figures; not a pass/fail test.

    python3 measure_host.py --terminal build/native/bin/Terminal --bin build/native/bin \
        --work build/native/measure

Terminal runs under strace, which stops it only at the traced system calls (seccomp filter),
so the timestamps of its process starts, its child reaping and its wait between frames give:
start-up to the first presented frame (the first frame's wait follows its presentation),
frame times, and the time from a command's start to its end being seen. A frame starts where
a wait ends: a sleep's end, or the end of a poll that timed out. CPU use comes from /proc
without strace (xterm's too, for comparison, when it is installed). The intake figures come
from qv_stream_client, which times its own writes, against the same stream through a plain
pipe or into qvrender. The audio buffer is read from how the disk driver's file grows.

    --only NAME[,NAME...]  runs only those measurements (idle, cpu, cat, intake, loads, flood)
    --runs N               repeats each of them N times (default 1)
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import qv_e2e
from qv_e2e import Session, wait_until

TRACED = "execve,clone,clone3,vfork,wait4,clock_nanosleep,nanosleep,ppoll"
LINE = re.compile(r"^(\d+) +(\d+\.\d+) (\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+) +\d+\.\d+ <\.\.\. \w+ resumed>(.*)$")
# A wait4 that returned a process id (not 0, not an error, not split by another thread).
REAPED = re.compile(r"\) = [1-9]\d*( <[\d.]+>)?$")
DURATION = re.compile(r"<(\d+\.\d+)>$")


class TracedSession(Session):
    """A session whose Terminal runs under strace, writing to self.trace."""

    def start_terminal(self):
        self.trace = os.path.join(self.dir, "trace.txt")
        real = qv_e2e.CONFIG.terminal
        wrapper = os.path.join(self.dir, "traced.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec strace -f --seccomp-bpf -qq -ttt -T -e trace={TRACED} "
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

    def waits(self, since=0.0):
        """(start, end) of each wait between frames of the main thread: every sleep, and every
        poll that timed out (a poll that was woken is input taken within the frame)."""
        main = self.main_pid()
        result = []
        for pid, t, call, rest in self.events():
            timed_out = call == "ppoll" and " = 0 (Timeout)" in rest
            if pid == main and t >= since and (call in ("clock_nanosleep", "nanosleep") or timed_out):
                d = DURATION.search(rest)
                result.append((t, t + float(d[1]) if d else t))
        return result

    def frame_starts(self, since=0.0):
        return [end for _, end in self.waits(since)]


def frame_times(sleeps):
    return [b - a for a, b in zip(sleeps, sleeps[1:])]


def describe(times):
    ms = sorted(1000 * t for t in times)
    return (f"median {statistics.median(ms):.1f} ms, 95th percentile "
            f"{ms[int(0.95 * (len(ms) - 1))]:.1f} ms, max {ms[-1]:.1f} ms over {len(ms)} frames")


def cpu_seconds(pid, thread=None):
    """User and system time of a process, or of one of its threads."""
    with open(f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat") as f:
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
        first_wait = s.waits()[0][0]
        print(f"start-up to the first presented frame: {1000 * (first_wait - exec_time):.0f} ms")
        print(f"idle frame period: {describe(frame_times(s.frame_starts())[5:])}")


def measure_cpu_idle():
    with Session("measure-cpu") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        time.sleep(1)
        pid = s.terminal.pid
        before, t0 = cpu_seconds(pid), time.monotonic()
        main_before = cpu_seconds(pid, pid)
        time.sleep(10)
        elapsed = time.monotonic() - t0
        used, main_used = cpu_seconds(pid) - before, cpu_seconds(pid, pid) - main_before
        # The rest is SDL's audio thread mixing the sound device's buffers.
        print(f"CPU use while idle: {100 * used / elapsed:.2f} % of one core, "
              f"{100 * main_used / elapsed:.2f} % of it in the main thread")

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
        terminal = command_time(s, "cat big.txt")
        raw = pipe_seconds(f"cat {text} | cat > /dev/null")
        print(f"cat of a {os.path.getsize(text) / 1e6:.0f} MB text file, from the shell's start "
              f"to its end being seen: {1000 * terminal:.0f} ms; through a plain pipe "
              f"{1000 * raw:.0f} ms; ratio {terminal / raw:.1f}")
        elapsed = command_time(s, "cat big.txt big.txt")
        print(f"cat of 100 MB: {1000 * elapsed:.0f} ms")
        time.sleep(1)
        since = time.time()
        time.sleep(3)
        print(f"idle frame period with 150 MB of console text: {describe(frame_times(s.frame_starts(since)))}")
        print(f"Terminal's resident memory: {qv_e2e.rss_kib(s.main_pid()) / 1024:.0f} MiB")


def pipe_seconds(command):
    """The shortest of three runs of a shell pipeline, in seconds."""
    best = None
    for _ in range(3):
        start = time.monotonic()
        subprocess.run(["sh", "-c", command], check=True)
        elapsed = time.monotonic() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def measure_xterm_idle_cpu():
    if shutil.which("xterm") is None:
        print("xterm is not installed: no idle CPU to compare with")
        return
    with Session("measure-xterm", launch=False) as s:
        xterm = subprocess.Popen(["xterm"], env=s.environment(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, preexec_fn=qv_e2e.die_with_parent)
        try:
            time.sleep(3)
            before, t0 = cpu_seconds(xterm.pid), time.monotonic()
            time.sleep(10)
            used = cpu_seconds(xterm.pid) - before
            print(f"xterm's CPU use while idle: {100 * used / (time.monotonic() - t0):.2f} % of one core")
        finally:
            xterm.kill()
            xterm.wait()


def client_seconds(s, args, wait=False, timeout=120):
    """Runs qv_stream_client from the terminal's shell; the seconds it spent writing."""
    result = os.path.join(s.cwd, "stream-result")
    if os.path.exists(result):
        os.remove(result)
    s.line(f"qv_stream_client {args} stream-result" + (" wait" if wait else ""))

    def written():
        try:
            with open(result) as f:
                text = f.read()
        except FileNotFoundError:
            return None
        return text.endswith("\n") and float(text)
    return wait_until(written, timeout, f"qv_stream_client {args}")


def piped_seconds(args, reader, wait=False):
    """qv_stream_client's writing time into reader (a shell command) instead of the terminal."""
    result = os.path.join(qv_e2e.CONFIG.work, "piped-result")
    client = os.path.join(qv_e2e.CONFIG.bin, "qv_stream_client")
    flag = " wait" if wait else ""
    subprocess.run(["sh", "-c", f"{client} {args} {result}{flag} < /dev/zero | {reader}"], check=True)
    with open(result) as f:
        return float(f.read())


def measure_window_intake():
    """A full-window bitmap per frame, the client waiting for each read and not waiting."""
    frames = 300
    with Session("measure-intake") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        for wait in (True, False):
            seconds = client_seconds(s, f"window {frames}", wait)
            raw = piped_seconds(f"window {frames}", "cat > /dev/null", wait)
            print(f"full-window bitmap per frame, client {'waits for each read' if wait else 'does not wait'}: "
                  f"{frames / seconds:.0f} frames/s taken in, plain pipe {frames / raw:.0f} frames/s, "
                  f"ratio {raw / seconds:.2f}")
            # Keys typed before the prompt is back are dropped: let the last frames drain.
            time.sleep(2)


def measure_loads():
    """1000 loads of a 64 x 64 bitmap and their blits per frame, Terminal against qvrender."""
    frames = 20
    with Session("measure-loads") as s:
        s.wait_console(qv_e2e.banner() + qv_e2e.prompt(s.cwd))
        seconds = client_seconds(s, f"loads {frames}")
    out = os.path.join(qv_e2e.CONFIG.work, "loads.png")
    render = piped_seconds(f"loads {frames}", f"{os.path.join(qv_e2e.CONFIG.bin, 'qvrender')} - {out} > /dev/null")
    print(f"1000 loads of 64 x 64 + blit per frame: Terminal {frames / seconds:.1f} frames/s, "
          f"qvrender {frames / render:.1f} frames/s, ratio {render / seconds:.2f}")


def measure_clear_flood_interrupt():
    """Ctrl+C during a flood of OP_CLEAR, to the prompt seen on the screen."""
    with Session("measure-flood") as s:
        console = qv_e2e.banner() + qv_e2e.prompt(s.cwd)
        s.wait_console(console)
        line = s.start_client("flood")
        s.client_reply()
        time.sleep(1)
        pressed = time.monotonic()
        s.key("ctrl+c")
        console += line.encode() + b"\n^C\n" + qv_e2e.prompt(s.cwd)
        try:
            s.wait_console(console, timeout=30)
            print(f"Ctrl+C during a flood of clears to the prompt on screen: "
                  f"{1000 * (time.monotonic() - pressed):.0f} ms (screenshot polling included)")
        except AssertionError:
            print("Ctrl+C during a flood of clears: no prompt within 30 s")


MEASUREMENTS = {"idle": measure_startup_and_idle, "cpu": measure_cpu_idle, "xterm": measure_xterm_idle_cpu,
                "cat": measure_big_console_and_cat, "intake": measure_window_intake, "loads": measure_loads,
                "flood": measure_clear_flood_interrupt}


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--only", default=",".join(MEASUREMENTS))
    parser.add_argument("--runs", type=int, default=1)
    known, sys.argv = parser.parse_known_args(qv_e2e.parse_arguments())
    qv_e2e.become_subreaper()
    for run in range(known.runs):
        for name in known.only.split(","):
            MEASUREMENTS[name]()
