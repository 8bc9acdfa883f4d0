"""Start-up failures of the real Terminal: the exit status, and the message only where one
is due."""
import os
import subprocess

import qv_e2e
from qv_e2e import CONFIG, TITLE, Session, TerminalCase, wait_until

RUN_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "run.sh")


def run_terminal(env, cwd):
    return subprocess.run([CONFIG.terminal], env=env, cwd=cwd, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=20)


class Startup(TerminalCase):
    def test_without_a_display_it_says_so_and_exits_255(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = ""
        result = run_terminal(env, CONFIG.work)
        self.assertEqual(result.returncode, 255)
        self.assertIn(b"Quorvane I - Error: Failed to open the display", result.stderr)
        self.assertNotIn(b"Quorvane I launched.", result.stdout)

    def test_without_an_audio_device_it_exits_255_saying_how_to_run_without_sound(self):
        s = Session("noaudio", launch=False).enter(self)
        env = s.environment()
        env["SDL_AUDIODRIVER"] = "no-such-driver"
        result = run_terminal(env, s.cwd)
        self.assertEqual(result.returncode, 255)
        self.assertNotIn(b"Quorvane I - Error", result.stderr)
        # One line of ours, last, after whatever the audio libraries printed.
        last = result.stderr.decode("latin-1").rstrip("\n").split("\n")[-1]
        self.assertRegex(last, r"^Terminal: no sound output device could be opened \(.+\); "
                               r"SDL_AUDIODRIVER=dummy Terminal starts it without sound$")
        self.assertEqual(result.stdout, b"")

    def test_make_run_without_a_sound_device_starts_terminal_without_sound(self):
        s = Session("runscript", launch=False).enter(self)
        env = s.environment()
        env.update({"SDL_AUDIODRIVER": "no-such-driver",
                    "QV_BIN": os.path.dirname(CONFIG.terminal)})
        errors = os.path.join(s.dir, "run-stderr.txt")
        with open(errors, "wb") as err:
            # As the session's Terminal, so the session ends it whatever happens.
            s.terminal = subprocess.Popen(["bash", RUN_SCRIPT], env=env, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.DEVNULL, stderr=err,
                                          preexec_fn=qv_e2e.die_with_parent)

        def said():
            with open(errors, "rb") as f:
                return b"make run: this machine has no sound output device" in f.read()
        # The first Terminal's window comes and goes; only the second one stays.
        wait_until(said, 10, "run.sh to say it starts Terminal without sound")
        out = s.x(["xdotool", "search", "--sync", "--name", "^" + TITLE + "$"], timeout=10)
        s.window = int(out.split()[0])
        s.close_window()
        self.assertEqual(s.wait_exit(), 0)
        with open(errors, "rb") as f:
            self.assertIn(b"Terminal: no sound output device could be opened (", f.read())


if __name__ == "__main__":
    qv_e2e.main()
