#!/usr/bin/env python3
"""End-to-end tests of Terminal.exe under Wine and Xvfb.

usage: wine_e2e.py BIN_DIR GLYPHS_TXT DISPLAY SCENARIO
Scenarios: console, graphics, processes, demos, no_audio. Exit 0 passed, 1 failed, 77 skipped.
"""
import os
import subprocess
import sys
import time

from wine_session import (CURSOR, TITLE, Session, TestFailure, check, processes,
                          wait_until, windows_path)

HOME_PROMPT = "C:\\Windows\\System32>"
CLIENT = "wine_client"


def console(s):
    check(s.x("getwindowname", s.window).strip() == TITLE, "window title")
    check(s.window_size() == (800, 400), f"client area {s.window_size()}, not 800x400")
    lines = s.wait_prompt(HOME_PROMPT)
    check(lines[0] == "Quorvane I [version 1.0] Terminal Environment", f"banner: {lines[0]!r}")
    check(lines[1] != "" and lines[2] == "", "second banner line, then an empty line")
    check(lines[3].rstrip(CURSOR) == HOME_PROMPT, f"prompt line: {lines[3]!r}")
    # The block cursor stands in cell 20, right after the prompt, and blinks.
    wait_until("the cursor shown", lambda: s.screen()[3] == HOME_PROMPT + CURSOR, 5, 0.05)
    wait_until("the cursor hidden", lambda: s.screen()[3] == HOME_PROMPT, 5, 0.05)

    s.type("abx")
    s.key("BackSpace")
    s.wait_screen("the typed line", lambda l: l[3].rstrip(CURSOR) == HOME_PROMPT + "ab")
    s.key("BackSpace")
    s.key("BackSpace")
    s.enter("about")
    lines = s.wait_prompt(HOME_PROMPT)
    check("  Version  : 1.0 [Windows AMD64-bit]" in lines, "about names the Windows target")

    s.enter("cls")
    s.wait_screen("cls", lambda l: l[0] == "" and l[1].rstrip(CURSOR) == HOME_PROMPT)
    s.enter("cd C:\\windows\\Fonts")
    s.wait_prompt("C:\\windows\\Fonts>")
    s.enter("cd ..")
    s.wait_prompt("C:\\windows>")
    s.enter("cd Q:\\nowhere")
    lines = s.wait_prompt("C:\\windows>")
    check("The system cannot find the path specified." in lines, "failed cd message")

    s.enter("cls")
    s.wait_screen("cls", lambda l: l[1].rstrip(CURSOR) == "C:\\windows>")
    # A cmd.exe built-in; its "\r\n" leaves a blank cell and then an empty line.
    s.enter("echo hello there")
    lines = s.wait_prompt("C:\\windows>")
    check(lines[1:4] == ["C:\\windows>echo hello there", "hello there", ""],
          f"echo output: {lines[:5]}")
    # A child's standard error reaches the console too.
    s.enter(f"cd {windows_path(s.bin_dir)}")
    bin_prompt = windows_path(s.bin_dir) + ">"
    s.wait_prompt(bin_prompt)
    s.enter("cls")
    s.wait_screen("cls", lambda l: l[1].rstrip(CURSOR) == bin_prompt)
    s.enter("wine_client bogus")
    lines = s.wait_prompt(bin_prompt)
    check(any(l.startswith("usage: wine_client draw") for l in lines), "child stderr shown")
    # A line of more than 500 bytes reaches cmd.exe whole.
    long_file = os.path.join(s.bin_dir, "long-line.txt")
    if os.path.exists(long_file):
        os.remove(long_file)
    word = "0123456789" * 60
    s.type(f"echo {word}>long-line.txt", delay_ms=8)
    s.key("Return")
    s.wait_prompt(bin_prompt)
    with open(long_file, "rb") as written:
        check(written.read() == word.encode() + b"\r\n", "the 600-byte echo arrived whole")
    os.remove(long_file)

    check(s.close() == 0, "exit status after closing the window")
    check(s.stdout_text().startswith("Quorvane I launched."), "start-up line on stdout")


def square_runs(samples):
    """True when samples hold whole runs of 50 at 8000 followed by 50 at -8000."""
    text = "".join("H" if v == 8000 else "L" if v == -8000 else "." for v in samples)
    return ("L" + "H" * 50 + "L" * 50 + "H") in text


def graphics(s):
    s.enter(f"cd {windows_path(s.bin_dir)}")
    prompt = windows_path(s.bin_dir) + ">"
    s.wait_prompt(prompt)
    for step in range(1, 6):
        step_file = os.path.join(s.bin_dir, f"step{step}")
        if os.path.exists(step_file):
            os.remove(step_file)
    report = os.path.join(s.bin_dir, "report.txt")
    if os.path.exists(report):
        os.remove(report)

    def go(step):
        open(os.path.join(s.bin_dir, f"step{step}"), "w").close()

    try:
        s.enter("wine_client draw")
        wait_until("the red clear sent with the hello byte",
                   lambda: s.shot().only((255, 0, 0)), 20)
        first = wait_until("the client's report", lambda: open(report).read().strip()
                           if os.path.exists(report) else None)
        check(first == f"window=1 title={TITLE} client=800x400",
              f"the handshake reply is not the terminal's window: {first!r}")
        go(1)

        def drawn():
            shot = s.shot()
            return shot if shot.pixel(0, 0) == (0, 0, 0) and shot.pixel(600, 100) != (0, 0, 0) \
                else None
        shot = wait_until("the drawing", drawn)
        white, green, blue = (255, 255, 255), (0, 255, 0), (0, 0, 255)
        check(all(shot.pixel(x, 10) == white for x in range(10, 110)), "line 10..109")
        check(shot.pixel(9, 10) == (0, 0, 0) and shot.pixel(110, 10) == (0, 0, 0), "line ends")
        check(all(shot.pixel(x, y) == green for x in range(200, 230) for y in range(50, 70))
              and all(shot.pixel(x, y) == (0, 0, 0)
                      for x, y in ((199, 50), (230, 50), (200, 49), (200, 70))), "rectangle")
        check(shot.pixel(400, 200) == blue and shot.pixel(440, 200) == blue
              and shot.pixel(441, 200) == (0, 0, 0) and shot.pixel(400, 221) == (0, 0, 0),
              "ellipse")
        check(shot.lines(s.glyphs)[15][2:4] == "Hi", "text at (20, 300)")
        check([shot.pixel(600, 100), shot.pixel(601, 100), shot.pixel(600, 101),
               shot.pixel(601, 101)] == [(255, 0, 0), green, blue, (255, 255, 0)], "blit")
        go(2)

        def scaled():
            shot = s.shot()
            return shot if shot.pixel(3, 3) == (255, 255, 0) else None
        shot = wait_until("scale 2", scaled)
        blocks = {(0, 0): (255, 0, 0), (2, 0): green, (0, 2): blue, (2, 2): (255, 255, 0)}
        for (bx, by), colour in blocks.items():
            check(all(shot.pixel(bx + dx, by + dy) == colour for dx in (0, 1) for dy in (0, 1)),
                  f"scaled block at {bx},{by}")
        check(shot.pixel(4, 0) == (0, 0, 0) and shot.pixel(0, 4) == (0, 0, 0), "scaled edges")
        go(3)

        wait_until("the resized window", lambda: s.window_size() == (640, 480))
        wait_until("the new size filled", lambda: s.shot().only(green))
        second = wait_until("the second report", lambda: open(report).read().splitlines()[1:])
        check(second[0].endswith("client=640x480"), f"client area after resize: {second}")
        go(4)

        # The tone: whole 441 Hz periods of 8000 and -8000 in the capture.
        wait_until("the square wave in the capture", lambda: square_runs(s.samples()), 10, 0.3)
        go(5)
        s.wait_prompt(prompt)
        lines = s.screen()
        check("client done" in lines, "the client's stderr after the console returned")
        check(s.window_size() == (640, 480), "the window keeps the client's size")
        # Silence once the command is over and the state reset.
        time.sleep(1.0)
        start = len(s.samples())
        time.sleep(1.5)
        tail = s.samples(start)
        check(len(tail) > 0 and not any(tail), "sound after the client ended")
    finally:
        for step in range(1, 6):
            step_file = os.path.join(s.bin_dir, f"step{step}")
            if os.path.exists(step_file):
                os.remove(step_file)
        if os.path.exists(report):
            os.remove(report)
    check(s.close() == 0, "exit status")


def clients_left():
    return processes(CLIENT)


def processes_scenario(s):
    s.enter(f"cd {windows_path(s.bin_dir)}")
    prompt = windows_path(s.bin_dir) + ">"
    s.wait_prompt(prompt)

    # cmd.exe starts the client in the background and ends: the job ends the client.
    s.enter("start /b wine_client sleep")
    s.wait_prompt(prompt)
    wait_until("no client left after start /b", lambda: not clients_left(), 10)

    # A grandchild the command left running is ended with the command.
    s.enter("wine_client spawn")
    s.wait_prompt(prompt)
    wait_until("no grandchild left", lambda: not clients_left(), 10)

    # An exit code of 259 still ends the command.
    s.enter("cls")
    s.wait_screen("cls", lambda l: l[1].rstrip(CURSOR) == prompt)
    s.enter("exit 259")
    s.wait_prompt(prompt, 20)

    # A client that asks for graphics and never reads the reply does not stall the frames.
    s.enter("wine_client noread")
    wait_until("the red clear of a client that never reads",
               lambda: s.shot().only((255, 0, 0)), 6)
    s.wait_prompt(prompt, 20)

    # Ctrl+C ends a running command and everything in it.
    s.enter("cls")
    s.wait_screen("cls", lambda l: l[1].rstrip(CURSOR) == prompt)
    s.enter("wine_client sleep")
    wait_until("the client running", clients_left, 20)
    s.key("ctrl+c")
    lines = s.wait_prompt(prompt)
    check(any(l.endswith("^C") for l in lines), "^C shown")
    wait_until("no client left after Ctrl+C", lambda: not clients_left(), 10)

    # Closing the window with a child running: exit status 0, nothing left behind.
    s.enter("wine_client sleep")
    wait_until("the client running", clients_left, 20)
    check(s.close() == 0, "exit status with a child running")
    wait_until("no client left after closing", lambda: not clients_left(), 10)


def graphics_shown(s, prompt):
    """A screenshot in which no console line shows the prompt and something is drawn."""
    shot = s.shot()
    lines = shot.lines(s.glyphs)
    drawn = shot.count((0, 0, 0)) < shot.width * shot.height
    return shot if drawn and not any(prompt in line for line in lines) else None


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
    missing = [p for p in ("wireframe.exe", "bouncing.exe", "icon.raw")
               if not os.path.exists(os.path.join(s.bin_dir, p))]
    if missing:
        print("skipped: not built yet: " + " ".join(missing))
        sys.exit(77)
    s.enter(f"cd {windows_path(s.bin_dir)}")
    prompt = windows_path(s.bin_dir) + ">"
    s.wait_prompt(prompt)
    white = (255, 255, 255)

    s.enter("wireframe")
    first = wait_until("the cube", lambda: graphics_shown(s, prompt), 30)
    # The title under the cube is drawn over it in white, in whole cells.
    check(first.lines(s.glyphs, white)[17][32:] == "3D Wireframe Cube", "cube title")
    check(first.count(white) > 2000, "the cube's lines")
    wait_until("the cube turning", lambda: s.shot().rgb != first.rgb, 10)
    s.hold("q")
    s.wait_prompt(prompt, 20)

    s.enter("bouncing")
    first = wait_until("the logos", lambda: graphics_shown(s, prompt), 30)
    check(first.lines(s.glyphs, white)[:2] == ["Bouncing Logo", "Press 'Q' to exit."],
          "bouncing caption")
    colour, per_logo = most_common_colour(os.path.join(s.bin_dir, "icon.raw"))
    check(first.count(colour) >= per_logo, "at least one logo's worth of its main colour")
    wait_until("the logos moving", lambda: s.shot().rgb != first.rgb, 10)
    s.hold("q")
    s.wait_prompt(prompt, 20)
    check(s.close() == 0, "exit status")


def no_audio(s):
    # With both of Wine's audio drivers switched off no wave device opens.
    s.launch(WINEDLLOVERRIDES="mscoree,mshtml,winepulse.drv,winealsa.drv=")
    try:
        status = s.terminal.wait(60)
    except subprocess.TimeoutExpired:
        raise TestFailure("Terminal.exe without an audio device did not end (a message box?)")
    check(status == 255, f"exit status {status} without an audio device, not -1")
    check(s.stdout_text() == "", "nothing logged before the audio device failed")


SCENARIOS = {"console": console, "graphics": graphics, "processes": processes_scenario,
             "demos": demos, "no_audio": no_audio}


def main():
    bin_dir, glyphs, display, scenario = sys.argv[1:5]
    try:
        with Session(bin_dir, glyphs, int(display), scenario != "no_audio") as session:
            SCENARIOS[scenario](session)
    except TestFailure as failure:
        print(f"FAILED {scenario}: {failure}")
        return 1
    print(f"passed {scenario}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
