"""Children of the real Terminal: everything a command started ends with it, Ctrl+C ends a
command, a flood of output or of costly commands does not freeze the window, and closing the
window ends all."""
import os
import random
import time

import qv_e2e
from qv_e2e import TerminalCase, processes_with_args, prompt, rss_kib, wait_until


# The clear flood's client as the process table shows it.
FLOOD_CLIENT = ("qv_test_client", "flood", "reply", "hold")


def marker():
    """A sleep duration no other process on the machine uses."""
    return "%d.%06d" % (300 + random.randrange(100), random.randrange(10 ** 6))


# A graphics program that plays the same tone over and over, each a line of the log.
TONE_FLOOD = """import sys
out = sys.stdout.buffer
out.write(b"\\x01")
out.flush()
sys.stdin.buffer.read(8)
tones = bytes([0x20, 0, 1, 0xB9, 0x01]) * 10000
while True:
    out.write(tones)
    out.flush()
"""


class Processes(TerminalCase):
    def test_background_and_double_forked_processes_end_with_the_command(self):
        s = self.start("orphans")
        t = marker()
        line = f"sleep {t} &"
        s.line(line)
        self.finish(s, line)
        self.assertEqual(processes_with_args("sleep", t), [])
        # setsid -f forks and leaves the process group and the session; its parent ends.
        t = marker()
        line = f"setsid -f sleep {t}; sleep 1"
        s.line(line)
        orphan = wait_until(lambda: processes_with_args("sleep", t), 3, "the setsid child")
        self.assertNotEqual(os.getsid(orphan[0]), os.getsid(s.terminal.pid))
        self.finish(s, line)
        self.assertEqual(processes_with_args("sleep", t), [])

    def test_ctrl_c_ends_a_child_that_reads_its_input(self):
        s = self.start("interrupt")
        s.line("cat")
        self.console += b"cat\n"
        s.wait_console(self.console, running=True)
        cat = processes_with_args("cat")
        mine = [p for p in cat if p in qv_e2e.descendants(s.terminal.pid)]
        self.assertEqual(len(mine), 1)
        # Keys other than Ctrl+C are dropped while the command runs.
        s.type("abc")
        s.key("Return")
        time.sleep(0.2)
        s.key("ctrl+c")
        self.console += b"^C\n" + prompt(s.cwd)
        s.wait_console(self.console)
        self.assertIsNone(qv_e2e.proc_stat(mine[0]))

    def test_output_flood_keeps_the_window_alive_and_memory_bounded(self):
        s = self.start("flood")
        word = "qv" + marker()
        s.line(f"yes {word}")
        wait_until(lambda: processes_with_args("yes", word), 3, "yes to start")
        time.sleep(3)
        rss = rss_kib(s.terminal.pid)
        pressed = time.monotonic()
        s.key("ctrl+c")
        wait_until(lambda: not processes_with_args("yes", word), 1.0, "yes to end within 1 s")
        print(f"\nflood: RSS after 3 s {rss // 1024} MiB; yes ended "
              f"{1000 * (time.monotonic() - pressed):.0f} ms after Ctrl+C")
        self.assertLess(rss, 1024 * 1024, "more than 1 GiB resident after 3 s of yes")
        s.line("cls")
        s.wait_console(b"\n" + prompt(s.cwd))

    def test_a_log_nobody_reads_holds_up_neither_ctrl_c_nor_the_close(self):
        for ending in ("ctrl+c", "close"):
            with self.subTest(ending=ending):
                s = self.start("unread", unread_stdout=True)
                with open(os.path.join(s.cwd, "tones.py"), "w") as f:
                    f.write(TONE_FLOOD)
                line = "python3 tones.py"
                s.line(line)
                # The pipe is full (it takes no more, well before 64 KiB when the writes are
                # small): from here on every log write would wait for ever.
                readings = [-1]

                def full():
                    time.sleep(0.5)
                    readings.append(s.unread_bytes())
                    return readings[-1] == readings[-2] and readings[-1] > 32768

                wait_until(full, 10, "the log pipe to fill")
                if ending == "ctrl+c":
                    s.key("ctrl+c")
                    self.console += line.encode() + b"\n^C\n" + prompt(s.cwd)
                    s.wait_console(self.console)
                    self.run_line(s, "echo after", b"after\n")
                else:
                    s.close_window()
                    self.assertEqual(s.wait_exit(timeout=5), 0)
                self.assertEqual(processes_with_args("python3", "tones.py"), [])

    def start_clear_flood(self, name):
        """A graphics client sending OP_CLEAR without pause, its flood well under way."""
        s = self.start(name)
        line = s.start_client("flood")
        s.client_reply()
        time.sleep(1)
        self.assertTrue(processes_with_args(*FLOOD_CLIENT), "the flood ended by itself")
        return s, line

    # Each byte is a whole clear: without a bound on a frame's work the keys would wait minutes.
    def test_ctrl_c_during_a_flood_of_clears_brings_the_prompt_back(self):
        s, line = self.start_clear_flood("clear-flood-ctrl-c")
        pressed = time.monotonic()
        s.key("ctrl+c")
        self.console += line.encode() + b"\n^C\n" + prompt(s.cwd)
        s.wait_console(self.console)
        print(f"\nclear flood: prompt back {1000 * (time.monotonic() - pressed):.0f} ms after Ctrl+C")
        self.assertEqual(processes_with_args(*FLOOD_CLIENT), [])

    def test_closing_the_window_during_a_flood_of_clears_ends_the_terminal(self):
        s, _ = self.start_clear_flood("clear-flood-close")
        closed = time.monotonic()
        s.close_window()
        self.assertEqual(s.wait_exit(timeout=5), 0)
        print(f"\nclear flood: Terminal ended {1000 * (time.monotonic() - closed):.0f} ms after the close")
        self.assertEqual(processes_with_args(*FLOOD_CLIENT), [])

    def test_closing_the_window_with_a_child_running_ends_everything(self):
        s = self.start("close")
        t = marker()
        s.line(f"sleep {t}")
        wait_until(lambda: processes_with_args("sleep", t), 3, "sleep to start")
        s.close_window()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(processes_with_args("sleep", t), [])
        # Nothing Terminal started came back to this test process either.
        self.assertEqual(qv_e2e.left_behind(s), [])
        self.assertTrue(s.stdout_text().startswith(b"Quorvane I launched."))


if __name__ == "__main__":
    qv_e2e.main()
