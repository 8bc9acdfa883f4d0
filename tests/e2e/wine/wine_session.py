"""One Terminal.exe under Wine on a private Xvfb display, with its sound captured to a file.

Stdlib only. The screen is read back as text: every 10 x 20 cell of a screenshot is matched
against the font's source picture (raster/glyphs.txt), so a test can compare whole lines.
"""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

TITLE = "Quorvane I - Terminal Environment v1.0"
TEXT = (0xC0, 0xC0, 0xC0)
CURSOR = "\u2588"  # a cell filled completely: the block cursor


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


# Generous limits: on a loaded shared machine a Wine window has been seen to lag 20 s behind.
def wait_until(what, probe, timeout=40.0, interval=0.1):
    """Calls probe until it returns something true; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(interval)
    raise TestFailure(f"timed out waiting for {what}")


def glyph_shapes(path):
    """Each character of the font source with its cell mask (200 booleans, row by row)."""
    shapes = {}
    with open(path, encoding="ascii") as source:
        lines = source.read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith("glyph "):
            rows = lines[i + 1:i + 21]
            shapes[chr(int(line.split()[1]))] = tuple(
                c == "#" for row in rows for c in row.ljust(10, ".")[:10])
    return shapes


def load_glyphs(path):
    """Cell masks of the font source mapped to their characters, for reading the screen."""
    masks = {}
    for char, mask in glyph_shapes(path).items():
        # The first glyph with a shape wins, so space names the blank cell.
        masks.setdefault(mask, char)
    masks.setdefault(tuple([True] * 200), CURSOR)
    return masks


class Picture:
    """An expected window content, built from the contracts of the drawing commands."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width, self.height = width, height
        self.rgb = bytearray(bytes(colour) * (width * height))

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            at = (y * self.width + x) * 3
            self.rgb[at:at + 3] = bytes(colour)

    def fill(self, x, y, width, height, colour):
        for row in range(y, y + height):
            for col in range(x, x + width):
                self.put(col, row, colour)

    def text(self, x, y, text, colour, shapes):
        """Opaque cells: set pixels in colour, clear ones black."""
        for i, char in enumerate(text):
            for at, on in enumerate(shapes[char]):
                self.put(x + i * 10 + at % 10, y + at // 10, colour if on else (0, 0, 0))

    def first_difference(self, shot):
        """None when shot shows exactly this picture, else where and what differs."""
        if (shot.width, shot.height) != (self.width, self.height):
            return f"size {shot.width}x{shot.height}, not {self.width}x{self.height}"
        if shot.rgb == bytes(self.rgb):
            return None
        for at in range(0, len(self.rgb), 3):
            if shot.rgb[at:at + 3] != self.rgb[at:at + 3]:
                x, y = (at // 3) % self.width, (at // 3) // self.width
                return f"pixel ({x}, {y}) is {tuple(shot.rgb[at:at + 3])}, " \
                       f"not {tuple(self.rgb[at:at + 3])}"
        return None


class Shot:
    """A screenshot of the window: width, height and RGB bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def count(self, colour):
        r, g, b = colour
        return sum(1 for at in range(0, len(self.rgb), 3)
                   if self.rgb[at] == r and self.rgb[at + 1] == g and self.rgb[at + 2] == b)

    def only(self, colour):
        return self.count(colour) == self.width * self.height

    def lines(self, glyphs, colour=TEXT):
        """The cell grid as text: one string per 20-pixel row, '?' for a cell of no glyph."""
        out = []
        for row in range(self.height // 20):
            cells = []
            for col in range(self.width // 10):
                mask = tuple(self.pixel(col * 10 + x, row * 20 + y) == colour
                             for y in range(20) for x in range(10))
                cells.append(glyphs.get(mask, "?"))
            out.append("".join(cells).rstrip())
        return out


class Session:
    """Xvfb + Terminal.exe; cleans everything up, also when the test fails."""

    def __init__(self, bin_dir, glyph_path, display, open_window=True, unread_stdout=False):
        self.bin_dir = os.path.abspath(bin_dir)
        self.glyphs = load_glyphs(glyph_path)
        self.shapes = glyph_shapes(glyph_path)
        self.display = display
        self.open_window = open_window
        self.tmp = tempfile.mkdtemp(prefix="qv-wine-e2e-")
        self.capture = os.path.join(self.tmp, "capture.raw")
        self.log = os.path.join(self.tmp, "terminal-stdout.txt")
        # Terminal.exe's standard output a pipe whose reader never reads, instead of the log file.
        self.unread_stdout = unread_stdout
        self.unread = None
        self.xvfb = None
        self.terminal = None
        self.window = None
        home = os.path.join(self.tmp, "home")
        os.makedirs(home)
        # The default ALSA device writes the exact sample stream to a file and plays nothing.
        with open(os.path.join(home, ".asoundrc"), "w") as conf:
            conf.write('pcm.!default {\n type file\n slave.pcm "null"\n'
                       f' file "{self.capture}"\n format "raw"\n}}\n')
        self.env = dict(os.environ)
        self.env.update(DISPLAY=f":{display}", HOME=home, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml,winepulse.drv=")

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start_xvfb(self):
        """Xvfb on the first display from the asked one on that nobody else holds."""
        for display in range(self.display, self.display + 50):
            if os.path.exists(f"/tmp/.X{display}-lock"):
                continue
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            socket = f"/tmp/.X11-unix/X{display}"
            ready = wait_until("Xvfb", lambda: os.path.exists(socket) or
                               self.xvfb.poll() is not None, timeout=10)
            if ready and self.xvfb.poll() is None:
                self.display = display
                self.env["DISPLAY"] = f":{display}"
                return
        raise TestFailure("no free X display for Xvfb")

    def start(self):
        self.start_xvfb()
        if not self.open_window:
            return
        self.launch()
        self.window = wait_until("the terminal window", self.find_window, timeout=60)
        # Without a window manager a Wine window does not take the focus by itself.
        self.x("windowfocus", "--sync", self.window)

    def launch(self, **extra_env):
        """Starts Terminal.exe in the folder of the built programs, its log to a file."""
        with open(self.log, "wb") as log, open(self.log + ".err", "wb") as err:
            out = log
            if self.unread_stdout:
                self.unread, out = os.pipe()
            try:
                self.terminal = subprocess.Popen(["wine", "Terminal.exe"], cwd=self.bin_dir,
                                                 env={**self.env, **extra_env}, stdout=out,
                                                 stderr=err)
            finally:
                if self.unread_stdout:
                    os.close(out)

    def unread_bytes(self):
        """Bytes waiting in the unread standard output pipe."""
        return struct.unpack("i", fcntl.ioctl(self.unread, termios.FIONREAD, b"\0\0\0\0"))[0]

    def find_window(self):
        found = self.x("search", "--name", f"^{TITLE}$", check_result=False).split()
        return found[0] if found else None

    def x(self, *args, check_result=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                text=True, timeout=30)
        if check_result and result.returncode != 0:
            raise TestFailure(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def window_size(self):
        info = subprocess.run(["xwininfo", "-id", self.window], env=self.env,
                              capture_output=True, text=True, timeout=30).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if ": " in line)
        return int(fields["Width"]), int(fields["Height"])

    def shot(self):
        width, height = self.window_size()
        rgb = subprocess.run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=30).stdout
        check(len(rgb) == width * height * 3, "screenshot has the wrong size")
        return Shot(width, height, rgb)

    def screen(self):
        return self.shot().lines(self.glyphs)

    def wait_picture(self, what, picture, timeout=60.0):
        """Waits until the window shows exactly picture; fails with the first difference."""
        difference = ["nothing taken"]
        last = [None]

        def probe():
            # The cheap size query first: no screenshot traffic while a resize is pending.
            size = self.window_size()
            if size != (picture.width, picture.height):
                difference[0] = f"size {size[0]}x{size[1]}, not {picture.width}x{picture.height}"
                return False
            last[0] = self.shot()
            difference[0] = picture.first_difference(last[0])
            return difference[0] is None
        try:
            wait_until(what, probe, timeout, interval=0.3)
        except TestFailure:
            screen = "\n".join(last[0].lines(self.glyphs)) if last[0] else ""
            raise TestFailure(f"timed out waiting for {what}: {difference[0]}; "
                              f"the screen read:\n{screen}")

    def wine(self, *args):
        """Runs a program of the build's folder in the terminal's Wine, returns its output."""
        return subprocess.run(["wine", *args], cwd=self.bin_dir, env=self.env,
                              capture_output=True, text=True, timeout=60).stdout

    def type(self, text, delay_ms=30):
        self.x("type", "--delay", str(delay_ms), text)

    def enter(self, line):
        self.type(line)
        self.x("key", "Return")

    def key(self, name):
        self.x("key", name)

    def hold(self, name, seconds=0.5):
        """Holds a key down long enough for a program that polls the key state each frame."""
        self.x("keydown", name)
        time.sleep(seconds)
        self.x("keyup", name)

    def wait_screen(self, what, predicate, timeout=40.0):
        """Waits for a screen whose text lines satisfy predicate; returns those lines."""
        seen = []

        def probe():
            seen[:] = self.screen()
            return seen[:] if predicate(seen) else None
        try:
            return wait_until(what, probe, timeout, interval=0.2)
        except TestFailure:
            raise TestFailure(f"timed out waiting for {what}; the screen read:\n"
                              + "\n".join(seen))

    def wait_prompt(self, prompt, timeout=40.0):
        """Waits until the last non-empty line is prompt (with or without the cursor)."""
        def ready(lines):
            text = [l for l in lines if l]
            return text and text[-1].rstrip(CURSOR) == prompt
        return self.wait_screen(f"the prompt {prompt!r}", ready, timeout)

    def close(self, timeout=30.0):
        """Closes the window like Alt+F4 and returns Terminal.exe's exit status."""
        self.x("windowfocus", "--sync", self.window)
        self.key("alt+F4")
        try:
            return self.terminal.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("Terminal.exe did not end after its window was closed")

    def stdout_text(self):
        with open(self.log, "rb") as log:
            return log.read().decode("latin-1")

    def stderr_text(self):
        with open(self.log + ".err", "rb") as err:
            return err.read().decode("latin-1")

    def samples(self, start=0):
        """The captured sound from sample start on, as signed 16-bit values."""
        try:
            with open(self.capture, "rb") as capture:
                capture.seek(start * 2)
                data = capture.read()
        except FileNotFoundError:
            return []
        return list(struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2]))

    def stop(self):
        if self.terminal is not None and self.terminal.poll() is None:
            self.terminal.kill()
            self.terminal.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=60)
        if self.xvfb is not None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if self.unread is not None:
            os.close(self.unread)
            self.unread = None
        shutil.rmtree(self.tmp, ignore_errors=True)


def windows_path(path):
    """A Linux path as the Wine programs see it on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
