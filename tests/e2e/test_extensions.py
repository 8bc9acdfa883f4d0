"""The extensions of the real Terminal, driven through qv_events_client: a synchronized frame
is never shown half done, input arrives as 8-byte records in order, "frame presented" paces
a program at the display's rate, a program that never reads its events cannot stall the
terminal, and every command learns the features from its environment."""
import os
import time

import event_steps
import qv_e2e
import x_grab
from client_pictures import BLUE, RED
from qv_e2e import Canvas, TerminalCase, prompt

CLIENT = "qv_events_client"


class Extensions(TerminalCase):
    def client(self, s, scenario):
        """Starts the client in a fresh working directory state; returns a path maker."""
        for name in ("ready", "go", "half", "resume", "done", "events.log", "rate.txt", "pending.txt"):
            if os.path.exists(os.path.join(s.cwd, name)):
                os.remove(os.path.join(s.cwd, name))
        line = f"{CLIENT} {scenario}"
        s.line(line)
        self.console += line.encode() + b"\n"
        return lambda name: os.path.join(s.cwd, name)

    def wait_file(self, path, timeout=10):
        qv_e2e.wait_until(lambda: os.path.exists(path), timeout, os.path.basename(path))

    def back_at_prompt(self, s, size=(800, 400), interrupted=False):
        self.console += (b"^C\n" if interrupted else b"\n") + prompt(s.cwd)
        s.wait_console(self.console, size=size)

    def test_commands_find_the_features_in_their_environment(self):
        s = self.start("features")
        self.run_line(s, "echo \"[$QUORVANE_FEATURES]\"", b"[sync input]\n")

    def test_a_synchronized_frame_is_shown_whole_or_not_at_all(self):
        s = self.start("sync")
        path = self.client(s, "sync")
        self.wait_file(path("ready"))
        blue, red = Canvas(800, 400, BLUE).image(), Canvas(800, 400, RED).image()
        s.wait_picture([blue], "the previous frame, all blue")
        # Half the rows are in the terminal; until the client resumes, only blue may show.
        during = []
        with x_grab.WindowGrabber(s.display, s.window) as grab:
            open(path("go"), "w").close()
            self.wait_file(path("half"), 5)
            while True:
                whole = grab.only(BLUE, 800, 400)
                if os.path.exists(path("resume")):
                    break
                during.append(whole)
        print(f"{len(during)} screenshots during the 300 ms pause")
        self.assertGreater(len(during), 0, "no screenshot fitted into the pause")
        self.assertTrue(all(during), "a screenshot during the pause was not the previous frame whole")
        s.wait_picture([red], "the synchronized frame, all red")
        open(path("done"), "w").close()
        self.back_at_prompt(s)

    def test_input_arrives_as_records_in_order_and_ctrl_c_stays_the_terminals(self):
        s = self.start("input")
        s.x(["xdotool", "windowmove", "--sync", str(s.window), "0", "0"])
        path = self.client(s, "input")
        self.wait_file(path("ready"))
        log = path("events.log")
        mismatch = event_steps.first_mismatch(lambda args: s.x(["xdotool"] + args), log, s.window, 5)
        self.assertIsNone(mismatch)
        before = event_steps.records(log)
        s.key("ctrl+c")
        self.back_at_prompt(s, size=(700, 300), interrupted=True)
        self.assertTrue(event_steps.interrupt_keys_only(before, event_steps.records(log)),
                        f"after Ctrl+C: {event_steps.records(log)[len(before):]}")

    def test_text_beyond_ascii_arrives_as_code_points_on_a_french_keyboard(self):
        # The keys of 2 and 0 type é and à there; Windows names them by the digits too.
        s = self.start("french")
        s.x(["setxkbmap", "-layout", "fr"])
        path = self.client(s, "input")
        self.wait_file(path("ready"))
        s.type("\u00e9\u00e0")
        want = [(event_steps.KEY_DOWN, 0, 0x32, 0, 0), (event_steps.TEXT, 0, 0xE9, 0, 0),
                (event_steps.KEY_UP, 0, 0x32, 0, 0), (event_steps.KEY_DOWN, 0, 0x30, 0, 0),
                (event_steps.TEXT, 0, 0xE0, 0, 0), (event_steps.KEY_UP, 0, 0x30, 0, 0)]
        qv_e2e.wait_until(lambda: len(event_steps.records(path("events.log"))) >= len(want), 5, "six records")
        time.sleep(0.3)
        self.assertEqual(event_steps.records(path("events.log")), want)
        s.key("ctrl+c")
        self.back_at_prompt(s, interrupted=True)

    def test_frame_presented_paces_a_program_at_the_display_rate(self):
        s = self.start("pace")
        path = self.client(s, "pace")
        self.wait_file(path("ready"), 15)
        with open(path("rate.txt")) as f:
            frames, seconds = f.read().split()
        rate = int(frames) / float(seconds)
        print(f"frame presented: {frames} in {seconds} s, {rate:.1f} per second")
        self.assertTrue(30 <= rate <= 90, f"{rate:.1f} frame-presented events per second")
        open(path("done"), "w").close()
        self.back_at_prompt(s)

    def test_a_program_that_never_reads_its_events_cannot_stall_the_terminal(self):
        s = self.start("stall")
        path = self.client(s, "stall")
        self.wait_file(path("ready"))
        w = str(s.window)
        # Ten seconds of keys and pointer moves, far more than the client's pipe holds; the
        # client's colour changes every 100 ms only if the terminal keeps interpreting.
        pictures = set()
        end = time.monotonic() + 10
        step = 0
        while time.monotonic() < end:
            moves = []
            for i in range(40):
                moves += ["mousemove", "--window", w, str(10 + (step + i) % 700), str(10 + i * 7)]
            s.x(["xdotool"] + moves + ["key", "--delay", "5", "a", "b", "c", "Left", "Right"])
            pictures.add(s.screenshot().data)
            step += 40
        late = {s.screenshot().data}
        time.sleep(0.5)
        late.add(s.screenshot().data)
        print(f"{len(pictures)} different pictures during the 10 s of input")
        with open(path("pending.txt")) as f:
            pending = int(f.read())
        print(f"at most {pending} bytes of events waited in the client's 4096-byte pipe")
        self.assertGreaterEqual(pending, 4096 - 7, "the client's input pipe never filled")
        self.assertGreater(len(late), 1, "the picture stopped changing after 10 s of unread events")
        s.key("ctrl+c")
        self.back_at_prompt(s, interrupted=True)


if __name__ == "__main__":
    qv_e2e.main()
