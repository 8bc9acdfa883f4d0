"""The end-to-end harness of both hosts: a private Xvfb, the real Terminal in it (Session, or
WineSession for Terminal.exe under Wine), keys typed with xdotool, screenshots read pixel by
pixel or as text through the built-in font, and clean-up of every process started.

Standard library only. Each Session starts its own X server on a display number the server
picks itself (-displayfd), so tests can run in parallel. The test process makes itself a
child subreaper, so whatever Terminal leaves behind comes back to it and is ended, even when
a test fails half-way.

Command line of every test script (unittest's own options, or a Wine scenario's name, follow):
    --terminal PATH  the Terminal program (for tests that start one)
    --bin DIR        where the built programs are
    --work DIR       scratch space for this script's sessions
"""
import argparse
import ctypes
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

TITLE = "Quorvane I - Terminal Environment v1.0"
BANNER_1 = "Quorvane I [version 1.0] Terminal Environment\n"
TEXT = (0xC0, 0xC0, 0xC0)
BLACK = (0, 0, 0)
CELL_W, CELL_H = 10, 20
CURSOR = "\u2588"  # a cell filled completely: the block cursor, as screen text reads it
# The font's source, which the build turns into the core's table: both hosts draw from it.
FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "terminal", "core",
                    "raster", "glyphs.txt")

CONFIG = argparse.Namespace(terminal=None, bin=None, work=None)


def parse_arguments():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--terminal")
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    known, rest = parser.parse_known_args()
    CONFIG.terminal = known.terminal and os.path.abspath(known.terminal)
    CONFIG.bin, CONFIG.work = os.path.abspath(known.bin), os.path.abspath(known.work)
    os.makedirs(CONFIG.work, exist_ok=True)
    return [sys.argv[0]] + rest


def main():
    argv = parse_arguments()
    become_subreaper()
    unittest.main(argv=argv, verbosity=2)


def helper(name):
    return os.path.join(CONFIG.bin, name)


def become_subreaper():
    pr_set_child_subreaper = 36
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(pr_set_child_subreaper, 1, 0, 0, 0)


def die_with_parent():
    """For Popen's preexec_fn: the process is killed if the test process is (a ctest timeout),
    so no Xvfb or Terminal outlives a test run."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGKILL, 0, 0, 0)


# ---- processes -------------------------------------------------------------------------

def proc_stat(pid):
    """(state, ppid) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            data = f.read()
    except OSError:
        return None
    fields = data[data.rfind(b")") + 2:].split()
    return fields[0].decode(), int(fields[1])


def all_pids():
    return [int(p) for p in os.listdir("/proc") if p.isdigit()]


def descendants(root):
    """Living (non-zombie) processes below root."""
    parents = {}
    for pid in all_pids():
        st = proc_stat(pid)
        if st is not None and st[0] != "Z":
            parents[pid] = st[1]
    found, frontier = [], [root]
    while frontier:
        parent = frontier.pop()
        for pid, ppid in parents.items():
            if ppid == parent:
                found.append(pid)
                frontier.append(pid)
    return found


def below(pid, ancestor):
    """True when ancestor is among the parents of pid, or pid is gone (then it is left
    nowhere)."""
    while pid > 1:
        st = proc_stat(pid)
        if st is None or st[1] == ancestor:
            return True
        pid = st[1]
    return False


def left_behind(session):
    """Living processes below this test process other than the session's Xvfb and its own
    (it runs xkbcomp through sh when its last client leaves): judged by each one's ancestry,
    not by a second look at Xvfb's tree that may come too late."""
    xvfb = session.xvfb.pid
    return [p for p in descendants(os.getpid()) if p != xvfb and not below(p, xvfb)]


def living_cmdlines():
    """(pid, argument vector with every argument ended by a NUL byte) of each living
    (non-zombie) process."""
    result = []
    for pid in all_pids():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        st = proc_stat(pid)
        if st is not None and st[0] != "Z":
            result.append((pid, cmdline))
    return result


def processes_with_args(*args):
    """Living processes whose argument vector is exactly args."""
    wanted = "\0".join(args).encode() + b"\0"
    return [pid for pid, cmdline in living_cmdlines() if cmdline == wanted]


def rss_kib(pid):
    """Resident memory of a process in KiB; 0 for one that holds none (a zombie)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def sanitized(pid):
    """Whether the process runs with AddressSanitizer, which keeps freed memory in quarantine
    and ends the process where an allocation would fail."""
    with open(f"/proc/{pid}/maps") as f:
        return "libasan" in f.read()


def end_leftovers():
    """Ends and reaps everything this test process still has below it."""
    for _ in range(100):
        living = descendants(os.getpid())
        for pid in living:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        reap()
        if not living:
            return
        time.sleep(0.01)


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def wait_until(predicate, timeout, what, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def check(condition, message):
    """An assertion for scenarios written as plain functions."""
    if not condition:
        raise AssertionError(message)


# ---- images ----------------------------------------------------------------------------

class Image:
    """RGB pixels, 3 bytes each, rows top to bottom."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)

    def count(self, colour):
        """How many pixels have exactly this colour."""
        wanted = bytes(colour)
        return sum(1 for i in range(0, len(self.data), 3) if self.data[i:i + 3] == wanted)

    def only(self, colour):
        return self.data == bytes(colour) * (self.width * self.height)

    def lines(self, colour=TEXT):
        """The cell grid read as text, one string per row of cells with trailing spaces cut:
        a cell is the character whose glyph sets exactly its pixels of this colour, CURSOR
        when all are set, '?' when no glyph does."""
        characters = cell_characters()
        wanted = bytes(colour)
        rows = []
        for row in range(self.height // CELL_H):
            cells = [bytearray() for _ in range(self.width // CELL_W)]
            for y in range(row * CELL_H, (row + 1) * CELL_H):
                line = self.data[3 * y * self.width:3 * (y + 1) * self.width]
                bits = [line[i:i + 3] == wanted for i in range(0, len(line), 3)]
                for column, cell in enumerate(cells):
                    cell.extend(bits[column * CELL_W:(column + 1) * CELL_W])
            rows.append("".join(characters.get(bytes(cell), "?") for cell in cells).rstrip())
        return rows

    def differences(self, other):
        """(count, first (x, y)) of pixels that differ; sizes must match."""
        if (self.width, self.height) != (other.width, other.height):
            return -1, None
        count, first = 0, None
        step = 3 * self.width
        for row in range(self.height):
            a = self.data[row * step:(row + 1) * step]
            b = other.data[row * step:(row + 1) * step]
            if a == b:
                continue
            for x in range(self.width):
                if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                    count += 1
                    first = first or (x, row)
        return count, first


def parse_ppm(data):
    """Binary P6 with maxval 255, as ImageMagick writes it."""
    tokens, pos = [], 0
    while len(tokens) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        tokens.append(data[pos:end])
        pos = end
    if tokens[0] != b"P6" or tokens[3] != b"255":
        raise ValueError("not an 8-bit P6 image")
    width, height = int(tokens[1]), int(tokens[2])
    pos += 1
    return Image(width, height, data[pos:pos + 3 * width * height])


_GLYPHS = None


def glyphs():
    """The built-in font: 128 lists of 20 row words; bit 15-k of a row is column k. Codes
    below 32 have no picture and stay blank, as in the core's table."""
    global _GLYPHS
    if _GLYPHS is None:
        _GLYPHS = [[0] * CELL_H for _ in range(128)]
        with open(FONT, encoding="ascii") as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            if line.startswith("glyph "):
                rows = lines[i + 1:i + 1 + CELL_H]
                _GLYPHS[int(line.split()[1])] = [
                    sum(1 << (15 - k) for k, c in enumerate(row) if c == "#") for row in rows]
    return _GLYPHS


_CHARACTERS = None


def cell_characters():
    """Each printable glyph's cell (200 bytes of 0 or 1, row by row) mapped to its character;
    the first code with a shape wins, so the blank cell reads as a space."""
    global _CHARACTERS
    if _CHARACTERS is None:
        _CHARACTERS = {}
        for code in range(32, 128):
            cell = bytes(bits >> (15 - k) & 1 for bits in glyphs()[code] for k in range(CELL_W))
            _CHARACTERS.setdefault(cell, chr(code))
        _CHARACTERS.setdefault(bytes([1] * (CELL_W * CELL_H)), CURSOR)
    return _CHARACTERS


class Canvas:
    """A picture built from the expected content, in screen colours (alpha dropped)."""

    def __init__(self, width, height, colour=BLACK):
        self.width, self.height = width, height
        self.data = bytearray(bytes(colour) * (width * height))

    @classmethod
    def of(cls, image):
        """A canvas holding image's pixels, to draw over them."""
        canvas = cls(image.width, image.height)
        canvas.data[:] = image.data
        return canvas

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = 3 * (y * self.width + x)
            self.data[i:i + 3] = bytes(colour)

    def fill(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            x0, x1 = max(0, x), min(self.width, x + w)
            if x0 < x1:
                i = 3 * (yy * self.width + x0)
                self.data[i:i + 3 * (x1 - x0)] = bytes(colour) * (x1 - x0)

    def glyph(self, x, y, code, colour):
        """An opaque cell: set bits in colour, the rest black; codes below 32 draw nothing."""
        if code < 32 or code > 127 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        for r, bits in enumerate(glyphs()[code]):
            for k in range(CELL_W):
                self.put(x + k, y + r, colour if bits >> (15 - k) & 1 else BLACK)

    def text(self, x, y, data, colour):
        """Lays bytes out like the console: "\n" goes to the next row, every byte a cell.
        Returns the cell after the last byte."""
        x0 = x
        for b in data:
            if b == 0x0A:
                x, y = x0, y + CELL_H
                continue
            self.glyph(x, y, b, colour)
            x += CELL_W
        return x, y

    def image(self):
        return Image(self.width, self.height, self.data)


def blackout(image, masks):
    if not masks:
        return image
    canvas = Canvas.of(image)
    for x, y, w, h in masks:
        canvas.fill(x, y, w, h, BLACK)
    return canvas.image()


def console_pictures(width, height, console, input_line=b"", running=False):
    """The two blink phases of the console: cursor shown, cursor hidden."""
    canvas = Canvas(width, height)
    x, y = canvas.text(0, 0, console, TEXT)
    if not running:
        x, y = canvas.text(x, y, input_line, TEXT)
        # The input line continues after the console text on the same row.
    hidden = canvas.image()
    canvas.fill(x, y, CELL_W, CELL_H, TEXT)
    return canvas.image(), hidden


# ---- the session -----------------------------------------------------------------------

class Session:
    """One Xvfb and one Terminal; use with `with` or enter(test). Everything ends on exit, pass
    or fail. The Linux host's Terminal runs with its sound written to a file by SDL."""

    patience = 5  # seconds a wait for the screen takes at most unless told otherwise
    typing_delay = 15  # milliseconds between typed keys

    def __init__(self, name, cwd=None, env=None, launch=True, unread_stdout=False):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix=name + "-", dir=CONFIG.work)
        self.cwd = cwd or os.path.join(self.dir, "cwd")
        os.makedirs(self.cwd, exist_ok=True)
        self.audio = os.path.join(self.dir, "audio.raw")
        self.extra_env = env or {}
        self.launch_at_start = launch
        # Terminal's standard output a pipe whose reader never reads, instead of a file.
        self.unread_stdout = unread_stdout
        self.unread = None
        self.xvfb = self.terminal = None
        self.window = None
        self.started_at = None

    def __enter__(self):
        try:
            self.start_x()
            if self.launch_at_start:
                self.start_terminal()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, trace):
        if self.terminal is not None and self.terminal.poll() is None:
            self.terminal.kill()
            self.terminal.wait()
        self.stop_host()
        end_leftovers()
        if self.unread is not None:
            os.close(self.unread)
            self.unread = None
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait()
        end_leftovers()
        self.remove_client_files()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def enter(self, test):
        """Starts the session for a unittest case and ends it when the case is over."""
        self.__enter__()
        test.addCleanup(self.__exit__, None, None, None)
        return self

    def start_x(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        # Xvfb writes its display number once it accepts connections.
        with os.fdopen(read_end, "rb") as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()

    # -- the host: what differs between the native Terminal and Terminal.exe under Wine --
    def host_environment(self):
        return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.audio}

    def terminal_command(self):
        return [CONFIG.terminal]

    def stop_host(self):
        pass

    def close_window(self):
        """Asks the window to close as a window manager's close button does."""
        subprocess.run([helper("qv_xclose"), str(self.window)], env=self.environment(),
                       check=True, timeout=10)

    def environment(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display,
                    "PATH": CONFIG.bin + os.pathsep + env.get("PATH", "")})
        env.update(self.host_environment())
        env.update(self.extra_env)
        return env

    def launch(self, **extra_env):
        """Starts Terminal in the session's folder, its standard streams to files."""
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        self.started_at = time.monotonic()
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            if self.unread_stdout:
                self.unread, out = os.pipe()
            try:
                self.terminal = subprocess.Popen(self.terminal_command(), cwd=self.cwd,
                                                 env={**self.environment(), **extra_env},
                                                 stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                                 preexec_fn=die_with_parent)
            finally:
                if self.unread_stdout:
                    os.close(out)

    def start_terminal(self):
        self.launch()
        self.window = self.find_window(20)

    def find_window(self, timeout):
        def found():
            if self.terminal is not None and self.terminal.poll() is not None:
                raise AssertionError(f"Terminal ended with status {self.terminal.returncode} "
                                     f"before its window showed: {self.stderr_text()[-500:]!r}")
            return self.x(["xdotool", "search", "--name", "^" + TITLE + "$"], check=False).split()
        try:
            return int(wait_until(found, timeout, "the terminal window", interval=0.1)[0])
        except AssertionError as failure:
            raise AssertionError(f"{failure}; Terminal still runs and wrote to standard error: "
                                 f"{self.stderr_text()[-500:]!r}") from None

    def x(self, args, timeout=30, check=True):
        """Runs an X tool (xdotool, xwininfo ...) on this display; returns its output."""
        return subprocess.run([str(a) for a in args], env=self.environment(), check=check,
                              capture_output=True, text=True, timeout=timeout).stdout

    # -- input --
    def type(self, text, delay=None):
        self.x(["xdotool", "type", "--delay", str(delay or self.typing_delay), text])

    def key(self, *keys):
        self.x(["xdotool", "key", "--delay", "15"] + list(keys))

    def line(self, text):
        self.type(text)
        self.key("Return")

    def hold(self, key, seconds=0.5):
        """Holds a key down long enough for a program that polls the key state each frame."""
        self.x(["xdotool", "keydown", key])
        time.sleep(seconds)
        self.x(["xdotool", "keyup", key])

    def start_client(self, scenario):
        """Types the test client's command line; returns that line. The client's reply and
        hold files live in the shell's folder, which must be the session's."""
        self.remove_client_files()
        line = f"qv_test_client {scenario} reply hold"
        self.line(line)
        return line

    def client_reply(self):
        """The window handle the client received, once it has written it."""
        path = os.path.join(self.cwd, "reply")

        def written():
            try:
                with open(path) as f:
                    text = f.read()
            except FileNotFoundError:
                return None
            return text.endswith("\n") and text
        return int(wait_until(written, self.patience, "the client's handshake reply"), 16)

    def release_client(self):
        open(os.path.join(self.cwd, "hold"), "w").close()

    def remove_client_files(self):
        for name in ("reply", "hold"):
            if os.path.exists(os.path.join(self.cwd, name)):
                os.remove(os.path.join(self.cwd, name))

    # -- output --
    def screenshot(self):
        data = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "ppm:-"],
                              env=self.environment(), check=True, capture_output=True,
                              timeout=30).stdout
        return parse_ppm(data)

    def screen(self, colour=TEXT):
        """The window's cells read as text (see Image.lines)."""
        return self.screenshot().lines(colour)

    def wait_picture(self, choices, what, timeout=None, masks=()):
        """Waits until the window shows one of the pictures exactly, except inside the mask
        rectangles (x, y, w, h), which both sides have blacked out; saves both on failure."""
        shot = None
        choices = [blackout(c, masks) for c in choices]
        size = (choices[0].width, choices[0].height)

        def matches():
            nonlocal shot
            # The cheap size query first: no screenshot while a resize is still on its way.
            if self.window_size() != size:
                return False
            shot = blackout(self.screenshot(), masks)
            return any(shot.data == c.data and shot.width == c.width for c in choices)

        try:
            wait_until(matches, timeout or self.patience, what, interval=0.05)
        except AssertionError:
            shot = shot or blackout(self.screenshot(), masks)
            stem = os.path.join(os.path.dirname(self.dir), os.path.basename(self.dir))
            shot.save(stem + "-actual.ppm")
            choices[0].save(stem + "-expected.ppm")
            count, first = choices[0].differences(shot)
            screen = "\n".join(shot.lines())
            raise AssertionError(
                f"{what}: window {shot.width}x{shot.height}, {count} pixels differ from the "
                f"expected {choices[0].width}x{choices[0].height} picture, first at {first} "
                f"(pictures kept as {stem}-*.ppm); the screen read:\n{screen}") from None
        return shot

    def wait_console(self, console, input_line=b"", running=False, size=(800, 400), timeout=None,
                     masks=()):
        pictures = console_pictures(size[0], size[1], console, input_line, running)
        return self.wait_picture(pictures, f"console {console[-60:]!r} + {input_line!r}",
                                 timeout, masks)

    def wait_screen(self, predicate, what, timeout=None):
        """Waits for a screen whose text lines satisfy predicate; returns those lines."""
        seen = []

        def probe():
            seen[:] = self.screen()
            return seen[:] if predicate(seen) else None
        try:
            return wait_until(probe, timeout or self.patience, what, interval=0.1)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the screen read:\n" + "\n".join(seen)) from None

    def wait_prompt(self, prompt, timeout=None):
        """Waits until the last non-empty line is prompt (with or without the cursor)."""
        def ready(lines):
            text = [line for line in lines if line]
            return text and text[-1].rstrip(CURSOR) == prompt
        return self.wait_screen(ready, f"the prompt {prompt!r}", timeout)

    def window_size(self):
        shell = self.x(["xdotool", "getwindowgeometry", "--shell", str(self.window)])
        values = dict(line.split("=", 1) for line in shell.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_exit(self, timeout=None):
        return self.terminal.wait(timeout=timeout or max(10, self.patience))

    def unread_bytes(self):
        """Bytes waiting in the unread standard output pipe."""
        return struct.unpack("i", fcntl.ioctl(self.unread, termios.FIONREAD, b"\0\0\0\0"))[0]

    def stdout_text(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stderr_text(self):
        with open(self.stderr_path, "rb") as f:
            return f.read()

    def samples(self, start=0):
        """The sound captured so far from sample start on, as signed 16-bit values (a
        half-written last one left out); nothing when no sound device wrote yet."""
        try:
            with open(self.audio, "rb") as f:
                f.seek(2 * start)
                data = f.read()
        except FileNotFoundError:
            return ()
        return struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])


class WineSession(Session):
    """Terminal.exe under Wine (the prefix comes from WINEPREFIX), started in the folder of the
    built programs; the default ALSA device writes the exact sample stream to a file."""

    # A loaded shared machine has been seen to keep a Wine window 20 s behind.
    patience = 40
    typing_delay = 30

    def __init__(self, name, env=None, launch=True, unread_stdout=False):
        super().__init__(name, cwd=CONFIG.bin, env=env, launch=launch, unread_stdout=unread_stdout)
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        with open(os.path.join(self.home, ".asoundrc"), "w") as conf:
            conf.write('pcm.!default {\n type file\n slave.pcm "null"\n'
                       f' file "{self.audio}"\n format "raw"\n}}\n')

    def host_environment(self):
        return {"HOME": self.home, "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml,winepulse.drv="}

    def terminal_command(self):
        return ["wine", os.path.basename(CONFIG.terminal)]

    def start_terminal(self):
        self.launch()
        self.window = self.find_window(60)
        # Without a window manager a Wine window does not take the focus by itself.
        self.x(["xdotool", "windowfocus", "--sync", self.window])

    def close_window(self):
        """Alt+F4, as a Windows user closes it."""
        self.x(["xdotool", "windowfocus", "--sync", self.window])
        self.key("alt+F4")

    def stop_host(self):
        subprocess.run(["wineserver", "-k"], env=self.environment(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.environment(), capture_output=True,
                       timeout=60)

    def wine(self, *args):
        """Runs a program of the build's folder in the terminal's Wine, returns its output."""
        return subprocess.run(["wine", *args], cwd=CONFIG.bin, env=self.environment(),
                              capture_output=True, text=True, timeout=60).stdout


def windows_path(path):
    """A Linux path as the Wine programs see it on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# ---- the console's fixed texts -------------------------------------------------------------

BANNER_2 = "Programs draw and play sound here; type about for details."


def banner():
    return (BANNER_1 + BANNER_2 + "\n\n").encode()


def about_text():
    """The about text; the build time's row is masked by the test."""
    lines = [
        "Quorvane Terminal Environment",
        "  Version  : 1.0 [Linux AMD64-bit]",
        "  Protocol : Quorvane I",
        "  Display  : 32-bit ARGB Dynamic Framebuffer",
        "  Audio    : 8-bit Unsigned (u8) / 4 PSG Channels",
        "  Shell    : about, cls, cd; other lines run as programs",
        "  Features : sync input (QUORVANE_FEATURES)",
        "  Build    : (masked)",
        "Any executable or batch file can be executed.",
        "ConPTY/ncurses applications are not supported.",
    ]
    return "".join(line + "\n" for line in lines).encode()


def prompt(directory):
    return directory.encode() + b">"


class TerminalCase(unittest.TestCase):
    """A test with one Terminal; self.console follows what its console must hold, and
    self.masks the screen rectangles whose content the build chooses (the build time)."""

    def start(self, name, **session):
        s = Session(name, **session).enter(self)
        self.console = banner() + prompt(s.cwd)
        self.masks = []
        s.wait_console(self.console)
        return s

    def finish(self, s, line, output=b"", directory=None):
        """The typed line's echo, its output, an empty line and the prompt."""
        self.console += line.encode() + b"\n" + output + b"\n" + prompt(directory or s.cwd)
        s.wait_console(self.console, masks=self.masks)

    def run_line(self, s, line, output=b"", directory=None):
        s.line(line)
        self.finish(s, line, output, directory)
