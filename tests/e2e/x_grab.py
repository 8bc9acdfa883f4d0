"""Screenshots of one X window taken inside the test process through libX11 (ctypes), a few
milliseconds each where `import` takes a process start: enough of them fit into a short pause
of a client. Stdlib only; both hosts' tests use it (a Wine window is an X window too)."""
import ctypes

_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class WindowGrabber:
    """Grabs a window's pixels from the display named (":12"); use with `with`."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.window = int(window)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.x.XCloseDisplay(self.display)
        return False

    def only(self, colour, width, height):
        """True when the window's top-left width x height pixels all have the RGB colour
        (a 24-bit TrueColor screen: 4 bytes a pixel, blue first)."""
        image = self.x.XGetImage(self.display, self.window, 0, 0, width, height, _ALL_PLANES, _ZPIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        im = image.contents
        pitch, bits = im.bytes_per_line, im.bits_per_pixel
        data = ctypes.string_at(im.data, pitch * height)
        self.x.XFree(ctypes.cast(im.data, ctypes.c_void_p))
        self.x.XFree(image)
        if bits != 32:
            raise RuntimeError(f"{bits} bits a pixel, not 32")
        r, g, b = colour
        return all(data[y * pitch:y * pitch + 4 * width][k::4] == bytes([channel]) * width
                   for y in range(height) for k, channel in enumerate((b, g, r)))
