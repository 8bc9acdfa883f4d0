"""The command stream's numbers: opcodes, waveforms, event types, modifiers and key codes."""

OP_HELLO = 0x01
OP_RESET = 0x03
OP_SELECT = 0x04
OP_LOAD = 0x05
OP_CLEAR = 0x06
OP_RESIZE = 0x07
OP_SCALE = 0x08
OP_COLOR = 0x09
OP_MOVE = 0x0A
OP_MASTER = 0x0B
OP_LINE = 0x10
OP_RECT = 0x11
OP_ELLIPSE = 0x12
OP_BLIT = 0x13
OP_TEXT = 0x14
OP_TONE = 0x20
OP_VOLUME = 0x21
OP_FRAME_BEGIN = 0x30
OP_FRAME_END = 0x31
OP_INPUT_ON = 0x32
OP_INPUT_OFF = 0x33

WAVE_SILENT = 0
WAVE_SQUARE = 1
WAVE_TRIANGLE = 2
WAVE_SAW = 3
WAVE_NOISE = 4

EV_KEY_DOWN = 1      # code: key, repeats included
EV_KEY_UP = 2        # code: key
EV_TEXT = 3          # code: the typed character, a code point up to 0xFFFF
EV_POINTER = 4       # code: held buttons (bit 0 left, 1 right, 2 middle); x, y
EV_BUTTON_DOWN = 5   # code: 1 left, 2 right, 3 middle; x, y
EV_BUTTON_UP = 6     # as button down
EV_WHEEL = 7         # y: steps, positive away from the user
EV_RESIZE = 8        # x, y: the new drawing-area width and height
EV_FRAME = 9         # code: the presented frame's number modulo 65536
EV_FOCUS = 10        # code: 1 gained, 0 lost

MOD_SHIFT = 1
MOD_CTRL = 2
MOD_ALT = 4

# Windows virtual-key codes: letters and digits are their upper-case ASCII codes (ord('A')).
KEY_BACKSPACE = 0x08
KEY_TAB = 0x09
KEY_ENTER = 0x0D
KEY_SHIFT = 0x10
KEY_CTRL = 0x11
KEY_ALT = 0x12
KEY_ESCAPE = 0x1B
KEY_SPACE = 0x20
KEY_LEFT = 0x25
KEY_UP = 0x26
KEY_RIGHT = 0x27
KEY_DOWN = 0x28
KEY_F1 = 0x70  # F2 to F12 follow: KEY_F1 + 11 is F12
KEY_F12 = 0x7B

# Length of the terminal's reply to the hello byte: its window handle, little-endian.
REPLY_BYTES = 8
# Size of one input event record.
RECORD_BYTES = 8
# The drawing area when no window can be asked.
FALLBACK_SIZE = (800, 400)
