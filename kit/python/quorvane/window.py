"""What the window system tells about the terminal's window: its size and the keys held.

The window is the handle of the terminal's reply: an X11 window id on Linux, an HWND on
Windows. Nothing is loaded while there is no window (handle 0, a headless test).
"""

import ctypes
import ctypes.util
import os

from . import protocol

if os.name == "nt":
    from ctypes import wintypes

    class _Windows:
        def __init__(self):
            self._user32 = ctypes.WinDLL("user32")
            self._user32.GetAsyncKeyState.restype = ctypes.c_short
            self._dpi = getattr(self._user32, "GetDpiForWindow", None)

        def size(self, window):
            rect = wintypes.RECT()
            if not self._user32.GetClientRect(wintypes.HWND(window), ctypes.byref(rect)):
                return None
            # The client rectangle is in 96-DPI units for a program that is not DPI-aware.
            scale = 1.0
            if self._dpi is not None:
                dpi = self._dpi(wintypes.HWND(window))
                scale = dpi / 96.0 if dpi > 0 else 1.0
            return int((rect.right - rect.left) * scale), int((rect.bottom - rect.top) * scale)

        def key(self, code):
            return bool(self._user32.GetAsyncKeyState(code) & 0x8000)

        def close(self):
            pass

    def _open_window_system():
        return _Windows()

else:
    _NAMED_KEYSYMS = {
        protocol.KEY_BACKSPACE: (0xFF08,), protocol.KEY_TAB: (0xFF09,),
        protocol.KEY_ENTER: (0xFF0D, 0xFF8D), protocol.KEY_SHIFT: (0xFFE1, 0xFFE2),
        protocol.KEY_CTRL: (0xFFE3, 0xFFE4), protocol.KEY_ALT: (0xFFE9, 0xFFEA),
        protocol.KEY_ESCAPE: (0xFF1B,), protocol.KEY_SPACE: (0x20,),
        protocol.KEY_LEFT: (0xFF51,), protocol.KEY_UP: (0xFF52,),
        protocol.KEY_RIGHT: (0xFF53,), protocol.KEY_DOWN: (0xFF54,),
    }

    def keysyms(code):
        """The X keysyms of a virtual-key code (two where a key has a left and a right)."""
        if ord("0") <= code <= ord("9"):
            return (code,)
        # Letters: the lower-case keysym names the key.
        if ord("A") <= code <= ord("Z"):
            return (code + 32,)
        if protocol.KEY_F1 <= code <= protocol.KEY_F12:
            return (0xFFBE + code - protocol.KEY_F1,)
        return _NAMED_KEYSYMS.get(code, ())

    _ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    class _X11:
        def __init__(self, library, display):
            self._x = library
            self._display = display
            # Xlib's default handler ends the process on a stale window id: ours ignores it.
            self._ignore = _ERROR_HANDLER(lambda display, error: 0)

        def size(self, window):
            root = ctypes.c_ulong()
            x, y = ctypes.c_int(), ctypes.c_int()
            width, height, border, depth = (ctypes.c_uint() for _ in range(4))
            previous = self._x.XSetErrorHandler(ctypes.cast(self._ignore, ctypes.c_void_p))
            try:
                ok = self._x.XGetGeometry(self._display, ctypes.c_ulong(window), ctypes.byref(root),
                                          ctypes.byref(x), ctypes.byref(y), ctypes.byref(width),
                                          ctypes.byref(height), ctypes.byref(border),
                                          ctypes.byref(depth))
            finally:
                self._x.XSetErrorHandler(previous)
            if not ok or width.value == 0 or height.value == 0:
                return None
            return width.value, height.value

        def key(self, code):
            keys = (ctypes.c_char * 32)()
            if not self._x.XQueryKeymap(self._display, keys):
                return False
            for sym in keysyms(code):
                keycode = self._x.XKeysymToKeycode(self._display, ctypes.c_ulong(sym))
                if keycode and (keys.raw[keycode // 8] >> (keycode % 8)) & 1:
                    return True
            return False

        def close(self):
            self._x.XCloseDisplay(self._display)

    def _load_x11():
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        try:
            x = ctypes.CDLL(name)
        except OSError:
            return None
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        return x

    def _open_window_system():
        library = _load_x11()
        display = library.XOpenDisplay(None) if library is not None else None
        return _X11(library, display) if display else None


class Window:
    """Window queries for one handle, with the window system opened on first use."""

    def __init__(self, handle):
        self.handle = handle
        self._system = None
        self._tried = handle == 0

    def _opened(self):
        if not self._tried:
            self._tried = True
            self._system = _open_window_system()
        return self._system

    def size(self):
        system = self._opened()
        found = system.size(self.handle) if system is not None else None
        return found if found is not None else protocol.FALLBACK_SIZE

    def key(self, code):
        system = self._opened()
        return bool(system is not None and 0 < code < 256 and system.key(code))

    def close(self):
        if self._system is not None:
            self._system.close()
        self._system = None
