#!/usr/bin/env python3
"""End-to-end tests of Terminal.exe under Wine and Xvfb, on the harness of tests/e2e (on
PYTHONPATH), whose drawing client and pictures they share with the Linux host's tests.

usage: PYTHONPATH=tests/e2e wine_e2e.py --terminal BIN/Terminal.exe --bin BIN --work DIR SCENARIO
(ctest sets PYTHONPATH)
Scenarios: console, graphics, processes, demos, examples, no_audio, extensions, log. Exit 0
passed, 1 failed, 77 skipped.
"""
import os
import subprocess
import sys
import time

import event_steps
import qv_e2e
import x_grab
from client_pictures import BLUE, GREEN, RED, draw_scene, scale_scene
from qv_e2e import (CONFIG, CURSOR, TITLE, Canvas, WineSession, check, living_cmdlines,
                    wait_until, windows_path)
from test_examples import ARROWS, BACKGROUND, WIDTH, ball_x, push_problem

HOME_PROMPT = "C:\\Windows\\System32>"
CLIENT = "wine_client"
WHITE = (255, 255, 255)


def cd_to_bin(s):
    """Makes the folder of the built programs the shell's own; returns its prompt."""
    prompt = windows_path(CONFIG.bin) + ">"
    s.line(f"cd {windows_path(CONFIG.bin)}")
    s.wait_prompt(prompt)
    return prompt


def clear(s, prompt):
    """cls: the empty first line, then the prompt."""
    s.line("cls")
    s.wait_screen(lambda l: l[1].rstrip(CURSOR) == prompt, "cls")


def run_cleared(s, prompt, line, next_prompt):
    """Clears the screen, runs line at prompt and returns what it printed before the prompt
    (right ends stripped, the empty line before the prompt included)."""
    clear(s, prompt)
    s.line(line)
    lines = s.wait_prompt(next_prompt)
    check(lines[1].rstrip(CURSOR) == prompt + line, f"echo of {line!r}: {lines[1]!r}")
    end = max(i for i, l in enumerate(lines) if l.rstrip(CURSOR) == next_prompt)
    return [l.rstrip() for l in lines[2:end]]


def drive_root_and_files(s):
    """cd .. from a drive's top folder reaches its root, where the prompt, cd and a child all
    stand in C:\\; cd into a file fails like a missing path and leaves the shell usable."""
    missing = ["The system cannot find the path specified.", ""]
    out = run_cleared(s, "C:\\windows>", "cd ..", "C:\\>")
    check(out == [""], f"cd .. to the root printed {out}")
    out = run_cleared(s, "C:\\>", "cd", "C:\\>")
    check(out == ["C:\\", ""], f"cd at the root printed {out}")
    out = run_cleared(s, "C:\\>", "cmd /C cd", "C:\\>")
    check(out == ["C:\\", ""], f"a child started at the root printed {out}")
    out = run_cleared(s, "C:\\>", "cd ..", "C:\\>")
    check(out == missing, f"cd .. above the root printed {out}")

    # A file by absolute path, then by a relative one (the prefix's own win.ini).
    afile = os.path.join(CONFIG.bin, "qv-afile")
    with open(afile, "w") as f:
        f.write("not a folder\n")
    try:
        out = run_cleared(s, "C:\\>", f"cd {windows_path(afile)}", "C:\\>")
        check(out == missing, f"cd into a file by its full path printed {out}")
    finally:
        os.remove(afile)
    out = run_cleared(s, "C:\\>", "cd windows", "C:\\windows>")
    check(out == [""], f"cd windows from the root printed {out}")
    out = run_cleared(s, "C:\\windows>", "cd win.ini", "C:\\windows>")
    check(out == missing, f"cd into a file by a relative path printed {out}")
    out = run_cleared(s, "C:\\windows>", "echo after", "C:\\windows>")
    check(out == ["after", ""], f"a command after the failed cd printed {out}")


def console(s):
    check(s.x(["xdotool", "getwindowname", s.window]).strip() == TITLE, "window title")
    check(s.window_size() == (800, 400), f"client area {s.window_size()}, not 800x400")
    lines = s.wait_prompt(HOME_PROMPT)
    check(lines[0] == "Quorvane I [version 1.0] Terminal Environment", f"banner: {lines[0]!r}")
    check(lines[1] != "" and lines[2] == "", "second banner line, then an empty line")
    check(lines[3].rstrip(CURSOR) == HOME_PROMPT, f"prompt line: {lines[3]!r}")
    # The block cursor stands in cell 20, right after the prompt, and blinks.
    wait_until(lambda: s.screen()[3] == HOME_PROMPT + CURSOR, 15, "the cursor shown", 0.05)
    wait_until(lambda: s.screen()[3] == HOME_PROMPT, 15, "the cursor hidden", 0.05)

    s.type("abx")
    s.key("BackSpace")
    s.wait_screen(lambda l: l[3].rstrip(CURSOR) == HOME_PROMPT + "ab", "the typed line")
    s.key("BackSpace")
    s.key("BackSpace")
    s.line("about")
    lines = s.wait_prompt(HOME_PROMPT)
    check("  Version  : 1.0 [Windows AMD64-bit]" in lines, "about names the Windows target")
    check("  Features : sync input (QUORVANE_FEATURES)" in lines, "about lists the extensions")

    s.line("cls")
    s.wait_screen(lambda l: l[0] == "" and l[1].rstrip(CURSOR) == HOME_PROMPT, "cls")
    s.line("cd C:\\windows\\Fonts")
    s.wait_prompt("C:\\windows\\Fonts>")
    s.line("cd ..")
    s.wait_prompt("C:\\windows>")
    s.line("cd Q:\\nowhere")
    lines = s.wait_prompt("C:\\windows>")
    check("The system cannot find the path specified." in lines, "failed cd message")
    drive_root_and_files(s)

    clear(s, "C:\\windows>")
    # A cmd.exe built-in; its "\r\n" leaves a blank cell and then an empty line.
    s.line("echo hello there")
    lines = s.wait_prompt("C:\\windows>")
    check(lines[1:4] == ["C:\\windows>echo hello there", "hello there", ""],
          f"echo output: {lines[:5]}")
    # A child's standard error reaches the console too.
    bin_prompt = cd_to_bin(s)
    clear(s, bin_prompt)
    s.line("wine_client bogus")
    lines = s.wait_prompt(bin_prompt)
    check(any(l.startswith("usage: wine_client window") for l in lines), "child stderr shown")
    # A line of more than 500 bytes reaches cmd.exe whole.
    long_file = os.path.join(CONFIG.bin, "long-line.txt")
    if os.path.exists(long_file):
        os.remove(long_file)
    word = "0123456789" * 60
    s.type(f"echo {word}>long-line.txt", delay=8)
    s.key("Return")
    s.wait_prompt(bin_prompt)
    with open(long_file, "rb") as written:
        check(written.read() == word.encode() + b"\r\n", "the 600-byte echo arrived whole")
    os.remove(long_file)

    s.close_window()
    check(s.wait_exit() == 0, "exit status after closing the window")
    check(s.stdout_text().startswith(b"Quorvane I launched."), "start-up line on stdout")


def square_runs(samples):
    """True when samples hold whole runs of 50 at 8000 followed by 50 at -8000."""
    text = "".join("H" if v == 8000 else "L" if v == -8000 else "." for v in samples)
    return ("L" + "H" * 50 + "L" * 50 + "H") in text


def window_as_win32_sees_it(s):
    """Handle, title and client size of the terminal window, asked from inside Wine."""
    line = s.wine("wine_client.exe", "window").strip()
    fields = dict(field.split("=", 1) for field in line.replace(f"title={TITLE}", "").split())
    check("title=" + TITLE in line, f"the window's title as Win32 reads it: {line!r}")
    return int(fields["hwnd"], 16), fields["client"]


def end_client(s, prompt):
    s.release_client()
    s.wait_prompt(prompt)


def graphics(s):
    prompt = cd_to_bin(s)
    # Hello and a red clear in one write: red in the frame of the handshake.
    s.start_client("red")
    s.wait_picture([Canvas(800, 400, RED).image()], "the whole window red")
    handle, size = window_as_win32_sees_it(s)
    check(s.client_reply() == handle, "the handshake reply is not the window's HWND")
    check(size == "800x400", f"client area {size} as Win32 reads it")
    end_client(s, prompt)

    s.start_client("draw")
    want = Canvas(800, 400)
    draw_scene(want, lambda x, y, text, colour: want.text(x, y, text.encode(), colour))
    s.wait_picture([want.image()], "text, line, rectangle, ellipse and bitmap")
    end_client(s, prompt)

    s.start_client("scale")
    want = Canvas(800, 400)
    scale_scene(want)
    s.wait_picture([want.image()], "the top-left quarter magnified twice")
    end_client(s, prompt)

    # A synchronized frame whose end is late: the last whole frame stays on screen.
    s.start_client("sync")
    s.wait_picture([Canvas(800, 400, BLUE).image()], "the first synchronized frame, all blue")
    pause_end, shots = time.monotonic() + 0.3, 0
    while time.monotonic() < pause_end or shots < 3:
        check(s.screenshot().only(BLUE), "part of a synchronized frame was shown")
        shots += 1
    rest = os.path.join(s.cwd, "hold-rest")
    open(rest, "w").close()
    want = Canvas(800, 400, RED)
    want.fill(0, 0, 400, 400, GREEN)
    s.wait_picture([want.image()], "the second synchronized frame whole")
    os.remove(rest)
    end_client(s, prompt)

    # Resize and clear in one write: the clear fills the new client area.
    s.start_client("resize")
    s.wait_picture([Canvas(640, 480, BLUE).image()], "a 640x480 window, all blue")
    check(window_as_win32_sees_it(s)[1] == "640x480", "client area after OP_RESIZE")
    end_client(s, prompt)
    check(s.window_size() == (640, 480), "the window keeps the client's size")

    # The tone: whole 441 Hz periods of 8000 and -8000 in the capture, then silence.
    s.start_client("tone")
    wait_until(lambda: square_runs(s.samples()), 30, "the square wave in the capture", 0.3)
    end_client(s, prompt)
    time.sleep(1.0)
    start = len(s.samples())
    time.sleep(1.5)
    tail = s.samples(start)
    check(len(tail) > 0 and not any(tail), "sound after the client ended")

    # Each byte of the flood is a whole clear: Ctrl+C and closing still act at once.
    start_clear_flood(s)
    pressed = time.monotonic()
    s.key("ctrl+c")
    s.wait_prompt(prompt, timeout=5)
    print(f"clear flood: prompt back {1000 * (time.monotonic() - pressed):.0f} ms after Ctrl+C")
    start_clear_flood(s)
    closed = time.monotonic()
    s.close_window()
    check(s.wait_exit(5) == 0, "exit status after closing during a flood of clears")
    print(f"clear flood: Terminal.exe ended {1000 * (time.monotonic() - closed):.0f} ms after the close")


def start_clear_flood(s):
    """The drawing client sending OP_CLEAR without pause, its flood well under way."""
    s.start_client("flood")
    s.client_reply()
    time.sleep(1)


def clients_left():
    """Living processes (ended ones not yet reaped left out) that mention the client."""
    return [pid for pid, cmdline in living_cmdlines() if CLIENT.encode() in cmdline]


def processes_scenario(s):
    prompt = cd_to_bin(s)

    # cmd.exe starts the client in the background and ends: the job ends the client.
    s.line("start /b wine_client sleep")
    s.wait_prompt(prompt)
    wait_until(lambda: not clients_left(), s.patience, "no client left after start /b", 0.1)

    # A grandchild the command left running is ended with the command.
    s.line("wine_client spawn")
    s.wait_prompt(prompt)
    wait_until(lambda: not clients_left(), s.patience, "no grandchild left", 0.1)

    # An exit code of 259 still ends the command.
    clear(s, prompt)
    s.line("exit 259")
    s.wait_prompt(prompt)

    # A client that asks for graphics and never reads the reply does not stall the frames:
    # its red clear shows while it still runs, and Ctrl+C still ends it.
    s.line("wine_client noread")
    wait_until(lambda: s.screenshot().only(RED), 30, "the red clear of a client that never reads",
               0.1)
    s.key("ctrl+c")
    s.wait_prompt(prompt)

    # Ctrl+C ends a running command and everything in it.
    clear(s, prompt)
    s.line("wine_client sleep")
    wait_until(clients_left, s.patience, "the client running", 0.1)
    s.key("ctrl+c")
    lines = s.wait_prompt(prompt)
    check(any(l.endswith("^C") for l in lines), "^C shown")
    wait_until(lambda: not clients_left(), s.patience, "no client left after Ctrl+C", 0.1)

    # Closing the window with a child running: exit status 0, nothing left behind.
    s.line("wine_client sleep")
    wait_until(clients_left, s.patience, "the client running", 0.1)
    s.close_window()
    check(s.wait_exit() == 0, "exit status with a child running")
    wait_until(lambda: not clients_left(), s.patience, "no client left after closing", 0.1)


def log_pipe_full(s):
    """Waits until the unread log pipe takes no more (well before 64 KiB when the writes are
    small): from then on every log write would wait for ever."""
    readings = [-1]

    def stalled():
        time.sleep(0.5)
        readings.append(s.unread_bytes())
        return readings[-1] == readings[-2] and readings[-1] > 32768
    wait_until(stalled, 30, "the log pipe to fill", 0)


def unread_log(s):
    """With the log on a pipe nobody reads, a tone flood still ends with Ctrl+C, a command
    runs after it, and the window still closes."""
    prompt = cd_to_bin(s)
    s.line(f"{CLIENT} tones")
    log_pipe_full(s)
    s.key("ctrl+c")
    lines = s.wait_prompt(prompt, timeout=10)
    check(any(l.endswith("^C") for l in lines), "^C shown")
    out = run_cleared(s, prompt, "echo after", prompt)
    check(out == ["after", ""], f"a command after the flood printed {out}")
    s.line(f"{CLIENT} tones")
    log_pipe_full(s)
    s.close_window()
    check(s.wait_exit(10) == 0, "exit status after closing during the flood")
    wait_until(lambda: not clients_left(), s.patience, "no client left after closing", 0.1)


def graphics_shown(s, prompt):
    """A screenshot in which no console line shows the prompt and something is drawn."""
    shot = s.screenshot()
    drawn = not shot.only((0, 0, 0))
    return shot if drawn and not any(prompt in line for line in shot.lines()) else None


def most_common_colour(raw_path):
    """The commonest pixel of a raw ARGB file as RGB, and how often it occurs."""
    with open(raw_path, "rb") as raw:
        data = raw.read()
    counts = {}
    for at in range(0, len(data), 4):
        rgb = (data[at + 2], data[at + 1], data[at])
        counts[rgb] = counts.get(rgb, 0) + 1
    return max(counts.items(), key=lambda item: item[1])


def demos(s):
    prompt = cd_to_bin(s)

    s.line("wireframe")
    first = wait_until(lambda: graphics_shown(s, prompt), s.patience, "the cube", 0.1)
    # The title under the cube is drawn over it in white, in whole cells.
    check(first.lines(WHITE)[17][32:] == "3D Wireframe Cube", "cube title")
    check(first.count(WHITE) > 2000, "the cube's lines")
    wait_until(lambda: s.screenshot().data != first.data, 20, "the cube turning", 0.1)
    s.hold("q")
    s.wait_prompt(prompt)

    s.line("bouncing")
    first = wait_until(lambda: graphics_shown(s, prompt), s.patience, "the logos", 0.1)
    check(first.lines(WHITE)[:2] == ["Bouncing Logo", "Press 'Q' to exit."], "bouncing caption")
    colour, per_logo = most_common_colour(os.path.join(CONFIG.bin, "icon.raw"))
    check(first.count(colour) >= per_logo, "at least one logo's worth of its main colour")
    wait_until(lambda: s.screenshot().data != first.data, 20, "the logos moving", 0.1)
    s.hold("q")
    s.wait_prompt(prompt)
    s.close_window()
    check(s.wait_exit() == 0, "exit status")


def examples(s):
    """The kit's C example as ball.exe: it draws the ball, a held arrow key pushes it the key's
    way (it polls GetAsyncKeyState, or takes events where the terminal offers them), and a held
    Escape ends it."""
    prompt = cd_to_bin(s)
    s.line("ball")

    def drawn():
        shot = s.screenshot()
        return shot if ball_x(shot) is not None else None

    shot = wait_until(drawn, s.patience, "the ball", 0.1)
    check(shot.pixel(WIDTH - 1, 200) == BACKGROUND, f"background {shot.pixel(WIDTH - 1, 200)}")
    for along in ARROWS:
        try:
            problem = push_problem(s, along)
        except AssertionError as failure:
            problem = str(failure)
        check(problem is None, f"the arrow keys: {problem}")
    s.hold("Escape")
    s.wait_prompt(prompt)
    s.close_window()
    check(s.wait_exit() == 0, "exit status")


def no_audio(s):
    # With both of Wine's audio drivers switched off no wave device opens.
    s.launch(WINEDLLOVERRIDES="mscoree,mshtml,winepulse.drv,winealsa.drv=")
    try:
        status = s.wait_exit(60)
    except subprocess.TimeoutExpired:
        raise AssertionError("Terminal.exe without an audio device did not end (a message box?)")
    check(status == 255, f"exit status {status} without an audio device, not -1")
    check(s.stdout_text() == b"", "nothing logged before the audio device failed")
    check(b"Terminal: no sound output device could be opened" in s.stderr_text(),
          f"no word about the sound device on standard error: {s.stderr_text()!r}")


class EventsClient:
    """qv_events_client run from the terminal's shell; it talks to the test through files in
    the folder of the built programs."""
    FILES = ("ready", "go", "half", "resume", "done", "events.log", "rate.txt", "pending.txt")

    def __init__(self, s, prompt):
        self.s, self.prompt = s, prompt
        self.tidy()

    def path(self, name):
        return os.path.join(CONFIG.bin, name)

    def tidy(self):
        for name in self.FILES:
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))

    def start(self, scenario):
        self.tidy()
        self.s.line(f"qv_events_client {scenario}")
        wait_until(lambda: os.path.exists(self.path("ready")), 60, f"the {scenario} client under way", 0.1)

    def create(self, name):
        open(self.path(name), "w").close()

    def finish(self):
        self.create("done")
        self.s.wait_prompt(self.prompt)


def synchronized_frame(s, client):
    """Screenshots while half a frame waits show the previous frame whole."""
    client.start("sync")
    s.wait_picture([Canvas(800, 400, BLUE).image()], "the previous frame, all blue")
    during = []
    with x_grab.WindowGrabber(s.display, s.window) as grab:
        client.create("go")
        wait_until(lambda: os.path.exists(client.path("half")), 10, "half the frame sent", 0.005)
        while True:
            whole = grab.only(BLUE, 800, 400)
            if os.path.exists(client.path("resume")):
                break
            during.append(whole)
    print(f"{len(during)} screenshots during the 300 ms pause")
    check(len(during) > 0, "no screenshot fitted into the pause")
    check(all(during), "a screenshot during the pause was not the previous frame whole")
    s.wait_picture([Canvas(800, 400, RED).image()], "the synchronized frame, all red")
    client.finish()


def input_records(s, client):
    """Keys, text, pointer, buttons, wheel and a resize arrive as the Linux host's records."""
    client.start("input")
    log = client.path("events.log")
    mismatch = event_steps.first_mismatch(lambda args: s.x(["xdotool", *args]), log, s.window, 30, settle=1.0)
    check(mismatch is None, f"input records: {mismatch}")
    before = event_steps.records(log)
    s.key("ctrl+c")
    s.wait_prompt(client.prompt)
    after = event_steps.records(log)
    check(event_steps.interrupt_keys_only(before, after), f"after Ctrl+C: {after[len(before):]}")


def paced_frames(s, client):
    client.start("pace")
    with open(client.path("rate.txt")) as f:
        frames, seconds = f.read().split()
    rate = int(frames) / float(seconds)
    print(f"frame presented: {frames} in {seconds} s, {rate:.1f} per second")
    check(30 <= rate <= 90, f"{rate:.1f} frame-presented events per second")
    client.finish()


def never_reading(s, client):
    """Ten seconds of input for a client that never reads: the frames go on, Ctrl+C ends it."""
    client.start("stall")
    end = time.monotonic() + 10
    step = 0
    while time.monotonic() < end:
        moves = []
        for i in range(40):
            moves += ["mousemove", "--window", s.window, str(10 + (step + i) % 700), str(10 + i * 7)]
        s.x(["xdotool", *moves, "key", "--delay", "5", "a", "b", "c", "Left", "Right"])
        step += 40
    with open(client.path("pending.txt")) as f:
        print(f"at most {f.read().strip()} bytes of events waited in the client's input pipe")
    first = s.screenshot().data
    wait_until(lambda: s.screenshot().data != first, 10, "the picture changing after 10 s of unread events",
               0.05)
    s.key("ctrl+c")
    s.wait_prompt(client.prompt)


def extensions(s):
    prompt = cd_to_bin(s)
    s.line("echo [%QUORVANE_FEATURES%]")
    lines = s.wait_prompt(prompt)
    check("[sync input]" in lines, "QUORVANE_FEATURES in a command's environment")
    client = EventsClient(s, prompt)
    try:
        synchronized_frame(s, client)
        paced_frames(s, client)
        never_reading(s, client)
        # Last: it leaves the window at 700 x 300, 15 rows, where the prompt must still show.
        clear(s, prompt)
        input_records(s, client)
    finally:
        client.tidy()
    s.close_window()
    check(s.wait_exit() == 0, "exit status")


SCENARIOS = {"console": console, "graphics": graphics, "processes": processes_scenario,
             "demos": demos, "examples": examples, "no_audio": no_audio, "extensions": extensions,
             "log": unread_log}
# Scenarios that start Terminal.exe themselves.
LAUNCH_THEMSELVES = {"no_audio"}

# Programs that other parts of the tree provide; without them a scenario is skipped.
NEEDS = {"graphics": ["qv_test_client.exe"], "demos": ["wireframe.exe", "bouncing.exe", "icon.raw"],
         "examples": ["ball.exe"], "extensions": ["qv_events_client.exe"]}


def main():
    argv = qv_e2e.parse_arguments()
    if len(argv) != 2 or argv[1] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    scenario = argv[1]
    missing = [p for p in NEEDS.get(scenario, []) if not os.path.exists(os.path.join(CONFIG.bin, p))]
    if missing:
        print(f"skipped {scenario}: not built in this tree: {' '.join(missing)}")
        return 77
    qv_e2e.become_subreaper()
    try:
        with WineSession(scenario, launch=scenario not in LAUNCH_THEMSELVES,
                         unread_stdout=scenario == "log") as session:
            SCENARIOS[scenario](session)
    except AssertionError as failure:
        print(f"FAILED {scenario}: {failure}")
        return 1
    print(f"passed {scenario}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
