"""Start-up failures of the real Terminal: the exit status, and the message only where one
is due."""
import os
import subprocess

import qv_e2e
from qv_e2e import CONFIG, Session, TerminalCase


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

    def test_without_an_audio_device_it_exits_255_without_a_message(self):
        s = Session("noaudio", launch=False).enter(self)
        env = s.environment()
        env["SDL_AUDIODRIVER"] = "no-such-driver"
        result = run_terminal(env, s.cwd)
        self.assertEqual(result.returncode, 255)
        self.assertNotIn(b"Quorvane I - Error", result.stderr)
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    qv_e2e.main()
