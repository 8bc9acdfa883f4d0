"""Input both hosts' tests drive with xdotool, and the 8-byte records qv_events_client must
log for it (type, modifiers, code, x, y), so Linux and Windows are held to the same codes.
Stdlib only."""
import time

KEY_DOWN, KEY_UP, TEXT, MOVED, BUTTON_DOWN, BUTTON_UP, WHEEL, RESIZED, PRESENTED, FOCUS = range(1, 11)
SHIFT, CTRL, ALT = 1, 2, 4
VK_SHIFT, VK_CONTROL = 0x10, 0x11


def key(code, modifiers=0):
    """A key's down and up."""
    return [(KEY_DOWN, modifiers, code, 0, 0), (KEY_UP, modifiers, code, 0, 0)]


def steps(window):
    """(what, xdotool arguments, the records it must bring) in the order they are driven. A
    modifier key's own down already counts it as held, its up no longer."""
    w = str(window)
    return [
        # xdotool releases the keys of a chord in the order it pressed them.
        ("Shift+A", ["key", "shift+a"],
         [(KEY_DOWN, SHIFT, VK_SHIFT, 0, 0), (KEY_DOWN, SHIFT, 0x41, 0, 0), (TEXT, SHIFT, ord("A"), 0, 0),
          (KEY_UP, 0, VK_SHIFT, 0, 0), (KEY_UP, 0, 0x41, 0, 0)]),
        ("Ctrl+A: keys but no text", ["key", "ctrl+a"],
         [(KEY_DOWN, CTRL, VK_CONTROL, 0, 0), (KEY_DOWN, CTRL, 0x41, 0, 0), (KEY_UP, 0, VK_CONTROL, 0, 0),
          (KEY_UP, 0, 0x41, 0, 0)]),
        ("Space types a space; Enter, Escape, F5 and Left type nothing",
         ["key", "space", "Return", "Escape", "F5", "Left"],
         [(KEY_DOWN, 0, 0x20, 0, 0), (TEXT, 0, 0x20, 0, 0), (KEY_UP, 0, 0x20, 0, 0),
          *key(0x0D), *key(0x1B), *key(0x74), *key(0x25)]),
        ("a digit", ["key", "7"], [(KEY_DOWN, 0, 0x37, 0, 0), (TEXT, 0, ord("7"), 0, 0), (KEY_UP, 0, 0x37, 0, 0)]),
        ("a pointer move", ["mousemove", "--window", w, "100", "50"], [(MOVED, 0, 0, 100, 50)]),
        ("a drag with the left button", ["mousedown", "1", "mousemove", "--window", w, "120", "60", "mouseup", "1"],
         [(BUTTON_DOWN, 0, 1, 100, 50), (MOVED, 0, 1, 120, 60), (BUTTON_UP, 0, 1, 120, 60)]),
        ("a right click with Ctrl held", ["keydown", "ctrl", "click", "3", "keyup", "ctrl"],
         [(KEY_DOWN, CTRL, VK_CONTROL, 0, 0), (BUTTON_DOWN, CTRL, 2, 120, 60), (BUTTON_UP, CTRL, 2, 120, 60),
          (KEY_UP, 0, VK_CONTROL, 0, 0)]),
        ("a middle click", ["click", "2"], [(BUTTON_DOWN, 0, 3, 120, 60), (BUTTON_UP, 0, 3, 120, 60)]),
        ("a wheel step away from the user", ["click", "4"], [(WHEEL, 0, 0, 0, 1)]),
        ("a wheel step towards the user", ["click", "5"], [(WHEEL, 0, 0, 0, -1)]),
        ("a resize", ["windowsize", w, "700", "300"], [(RESIZED, 0, 0, 700, 300)]),
    ]


def records(path):
    """The whole lines logged so far, focus changes left out (a test does not control them)."""
    try:
        with open(path) as log:
            text = log.read()
    except FileNotFoundError:
        return []
    found = [tuple(int(v) for v in line.split()) for line in text.split("\n")[:-1]]
    return [r for r in found if r[0] != FOCUS]


def first_mismatch(xdotool, log_path, window, timeout, settle=0.3):
    """Drives each step with xdotool(args) and compares the records it brought; None when all
    match, else what differs. After the expected count arrived it waits settle seconds more,
    so a stray extra record is seen."""
    for what, args, want in steps(window):
        before = len(records(log_path))
        xdotool(args)
        deadline = time.monotonic() + timeout
        while len(records(log_path)) - before < len(want) and time.monotonic() < deadline:
            time.sleep(0.02)
        time.sleep(settle)
        got = records(log_path)[before:]
        if got != want:
            return f"{what}: logged {got}, expected {want}"
    return None


def interrupt_keys_only(before, after):
    """What Ctrl+C may leave in the log: the Ctrl key itself, never the C."""
    extra = after[len(before):]
    return after[:len(before)] == before and all(r[2] == VK_CONTROL for r in extra)
