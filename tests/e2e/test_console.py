"""The console of the real Terminal: start-up, the line editor, the built-ins and children's
text output, each checked against the expected console picture pixel by pixel."""
import os
import resource
import signal

import qv_e2e
from qv_e2e import CELL_H, CELL_W, TerminalCase, prompt

# (row, first column) of the about text that changes with every build: the build time.
ABOUT_FREE_ROWS = ((7, 13),)


def about_masks(console_before):
    """Mask rectangles over the build time in the about text."""
    first_row = console_before.count(b"\n")
    return [(column * CELL_W, (first_row + row) * CELL_H, 800, CELL_H)
            for row, column in ABOUT_FREE_ROWS]


def vm_size(pid):
    """Bytes of address space the process has mapped."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmSize for {pid}")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def children(pid):
    return [p for p in qv_e2e.all_pids() if (qv_e2e.proc_stat(p) or ("", 0))[1] == pid]


class Console(TerminalCase):
    def test_start_up_shows_banner_empty_line_and_prompt_with_cursor(self):
        s = self.start("startup")
        shot = s.wait_console(self.console)
        self.assertEqual((shot.width, shot.height), (800, 400))
        # The cursor blinks: both phases must be seen within two seconds.
        shown, hidden = qv_e2e.console_pictures(800, 400, self.console)
        seen = set()
        qv_e2e.wait_until(lambda: seen.add(s.screenshot().data) or
                          {shown.data, hidden.data} <= seen, 3, "both cursor phases")

    def test_a_resized_window_shows_the_console_at_its_new_size(self):
        s = self.start("winsize")
        s.x(["xdotool", "windowsize", str(s.window), "1000", "600"])
        s.wait_console(self.console, size=(1000, 600))
        s.x(["xdotool", "windowsize", str(s.window), "300", "100"])
        s.wait_console(self.console, size=(300, 100))

    def test_a_size_without_memory_for_its_framebuffer_says_so_and_the_terminal_runs_on(self):
        s = self.start("nomemory")
        pid = s.terminal.pid
        if qv_e2e.sanitized(pid):
            self.skipTest("AddressSanitizer ends the process when an allocation fails")
        before = set(children(pid))
        limits = resource.prlimit(pid, resource.RLIMIT_AS)
        # Room for a little more than Terminal maps now, not for a 4000 x 3000 framebuffer.
        resource.prlimit(pid, resource.RLIMIT_AS, (vm_size(pid) + (16 << 20), limits[1]))
        try:
            s.x(["xdotool", "windowsize", str(s.window), "4000", "3000"])
            qv_e2e.wait_until(lambda: b"Quorvane I - Error: Failed to allocate framebuffer\n" in
                              read_file(s.stderr_path), 5, "the message on standard error")
        finally:
            resource.prlimit(pid, resource.RLIMIT_AS, limits)
        # SDL shows the box from a forked process, which inherited the tight limit and cannot
        # open its window; ending it stands in for its OK button, which the terminal waits for.
        for box in qv_e2e.wait_until(lambda: set(children(pid)) - before, 5, "the box's process"):
            os.kill(box, signal.SIGKILL)
        s.x(["xdotool", "windowsize", str(s.window), "800", "400"])
        s.wait_console(self.console)
        self.run_line(s, "echo still here", b"still here\n")

    def test_typing_backspace_and_history(self):
        s = self.start("editor")
        s.type("echo abx")
        s.key("BackSpace")
        s.wait_console(self.console, b"echo ab")
        s.key("ctrl+h", "BackSpace", "BackSpace")
        s.wait_console(self.console, b"echo")
        # Keys the editor does not know change nothing; tabs and escapes are dropped.
        s.key("Left", "Home", "Delete", "Tab", "Escape")
        s.type(" one")
        s.wait_console(self.console, b"echo one")
        s.key("Return")
        self.finish(s, "echo one", b"one\n")
        self.run_line(s, "echo two", b"two\n")
        s.key("Up")
        s.wait_console(self.console, b"echo two")
        s.key("Up", "Up")
        s.wait_console(self.console, b"echo one")
        s.key("Down")
        s.wait_console(self.console, b"echo two")
        s.key("Down")
        s.wait_console(self.console, b"")
        s.key("Up", "KP_Enter")
        self.finish(s, "echo two", b"two\n")

    def test_builtins_about_cd_and_cls(self):
        s = self.start("builtins")
        self.masks = about_masks(self.console + b"about\n")
        self.run_line(s, "about", qv_e2e.about_text())
        self.run_line(s, "cd", s.cwd.encode() + b"\n")
        self.run_line(s, "cd no-such-directory", b"The system cannot find the path specified.\n")
        parent = os.path.dirname(s.cwd)
        self.run_line(s, "cd ..", b"", directory=parent)
        self.run_line(s, "cd cwd", b"", directory=s.cwd)
        s.line("cls")
        self.console, self.masks = b"\n" + prompt(s.cwd), []
        s.wait_console(self.console)

    def test_child_output_error_and_line_ends(self):
        s = self.start("children")
        self.run_line(s, "echo err 1>&2; sleep 0.3; echo out", b"err\nout\n")
        self.run_line(s, r"printf 'a\r\nb\r\n'", b"a\r\nb\r\n")
        # A command that writes nothing and one that fails in the shell.
        self.run_line(s, "true", b"")
        self.run_line(s, "no-such-program-qv", b"/bin/sh: 1: no-such-program-qv: not found\n")

    def test_cd_into_a_file_fails_like_a_missing_path_and_commands_still_run(self):
        s = self.start("cdfile")
        afile = os.path.join(s.cwd, "afile")
        with open(afile, "w") as f:
            f.write("not a directory\n")
        for line in ("cd afile", "cd " + afile):
            self.run_line(s, line, b"The system cannot find the path specified.\n")
        self.run_line(s, "echo after", b"after\n")

    def test_failed_launch_quotes_the_line(self):
        s = self.start("launch")
        gone = os.path.join(s.cwd, "gone")
        os.mkdir(gone)
        self.run_line(s, "cd gone", b"", directory=gone)
        os.rmdir(gone)
        self.run_line(s, "echo hi", b"error: failed to run 'echo hi'\n", directory=gone)


if __name__ == "__main__":
    qv_e2e.main()
