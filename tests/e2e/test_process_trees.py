"""What a command started never outlives it, nor Terminal: hang-up, termination and interrupt
signals, a lost display and SIGKILL of Terminal; processes that hop to a new session every few
milliseconds; a flood of orphans that end during a command. Every process a test starts
carries a unique marker argument and is killed by it when the test ends, pass or fail."""
import fcntl
import os
import random
import signal
import time

import qv_e2e
from qv_e2e import TerminalCase, processes_with_args, wait_until

HOPPER_CAP = "20000 20000"  # generations and milliseconds: a failure leaves no storm


def sleep_marker(seconds):
    """A sleep duration no other process on the machine uses."""
    return "%d.%06d" % (seconds, random.randrange(10 ** 6))


def hopper_lives(path):
    """True while a hopper that writes this file lives: every generation shares its lock (no
    scan of /proc sees a process that lives a few milliseconds)."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def kill_hopper(path):
    """Kills a hopper through the pid its latest generation wrote, until its lock is free; it
    also stops by itself, so this ends."""
    deadline = time.monotonic() + 30
    while hopper_lives(path) and time.monotonic() < deadline:
        try:
            with open(path) as f:
                os.kill(int(f.read().split()[0]), signal.SIGKILL)
        except (ValueError, IndexError, ProcessLookupError):
            pass
        qv_e2e.reap()
        time.sleep(0.0002)


def kill_marked(*args):
    """Kills every process with this argument vector until none has been seen for a moment;
    hoppers also stop by themselves, so this ends."""
    deadline = time.monotonic() + 30
    quiet = 0
    while quiet < 5 and time.monotonic() < deadline:
        found = processes_with_args(*args)
        for pid in found:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        quiet = 0 if found else quiet + 1
        qv_e2e.reap()
        time.sleep(0.005)


def zombie_children(pid):
    found = 0
    for child in qv_e2e.all_pids():
        st = qv_e2e.proc_stat(child)
        found += st is not None and st[0] == "Z" and st[1] == pid
    return found


class ProcessTrees(TerminalCase):
    def marked_sleeps(self):
        """`setsid sleep A & sleep B`: one in a session of its own, one in the command's group;
        returns the line and the two argument vectors."""
        away, home = ("sleep", sleep_marker(1001)), ("sleep", sleep_marker(999))
        for args in (away, home):
            self.addCleanup(kill_marked, *args)
        return f"setsid {' '.join(away)} & {' '.join(home)}", away, home

    def start_sleeps(self, name):
        s = self.start(name)
        line, away, home = self.marked_sleeps()
        s.line(line)
        wait_until(lambda: processes_with_args(*away) and processes_with_args(*home), 5, "both sleeps")
        return s, away, home

    def test_hang_up_termination_and_interrupt_end_the_commands_then_terminal(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                s, away, home = self.start_sleeps("signal")
                s.terminal.send_signal(sig)
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(processes_with_args(*away), [])
                self.assertEqual(processes_with_args(*home), [])

    def test_sigkill_of_terminal_still_ends_everything_the_command_started(self):
        s, away, home = self.start_sleeps("sigkill")
        s.terminal.kill()
        self.assertEqual(s.wait_exit(), -signal.SIGKILL)
        wait_until(lambda: not processes_with_args(*away) and not processes_with_args(*home), 3,
                   "the sleeps to end after Terminal was killed")
        # The guardian that ended them goes too.
        wait_until(lambda: not qv_e2e.left_behind(s), 3, "nothing of Terminal's left behind")

    def test_a_lost_display_ends_the_commands_and_exits_255(self):
        s, away, home = self.start_sleeps("nodisplay")
        s.xvfb.kill()
        s.xvfb.wait()
        self.assertEqual(s.wait_exit(), 255)
        self.assertEqual(processes_with_args(*away), [])
        self.assertEqual(processes_with_args(*home), [])

    def test_hoppers_end_with_their_command_ctrl_c_and_the_window_close(self):
        for ending in ("command", "ctrl+c", "close"):
            with self.subTest(ending=ending):
                s = self.start("hopper")
                files = [os.path.join(s.cwd, f"hop{i}") for i in range(4)]
                for path in files:
                    self.addCleanup(kill_hopper, path)
                # Four at once, so an ending that gives up after a while misses one.
                line = f"for f in hop0 hop1 hop2 hop3; do qv_fork_hopper $f {HOPPER_CAP} & done; sleep 1"
                s.line(line)
                wait_until(lambda: all(hopper_lives(f) for f in files), 5, "the hoppers")
                if ending == "command":
                    self.finish(s, line)
                elif ending == "ctrl+c":
                    s.key("ctrl+c")
                    self.console += line.encode() + b"\n^C\n" + qv_e2e.prompt(s.cwd)
                    s.wait_console(self.console)
                else:
                    s.close_window()
                    self.assertEqual(s.wait_exit(), 0)
                wait_until(lambda: not any(hopper_lives(f) for f in files), 3,
                           f"the hoppers to end ({ending})")

    def test_orphans_that_end_during_a_command_are_reaped_at_once(self):
        s = self.start("zombies")
        done = os.path.join(s.cwd, "flooded")
        s.line("i=0; while [ $i -lt 3000 ]; do setsid -f true; i=$((i+1)); done; touch flooded; cat")
        wait_until(lambda: os.path.exists(done), 120, "3000 setsid -f true")
        # The last few may still be ending; a few frames later none is left unreaped.
        wait_until(lambda: zombie_children(s.terminal.pid) == 0, 2,
                   "no zombie children of Terminal while the command still runs")
        s.key("ctrl+c")


if __name__ == "__main__":
    qv_e2e.main()
