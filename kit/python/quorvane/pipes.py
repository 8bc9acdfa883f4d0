"""Standard input without blocking: is there something to read within a timeout?"""

import os
import time

if os.name == "nt":
    import ctypes
    import msvcrt
    from ctypes import wintypes

    _kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    _FILE_TYPE_DISK = 1
    _FILE_TYPE_PIPE = 3

    def readable(fd, timeout_ms):
        handle = msvcrt.get_osfhandle(fd)
        kind = _kernel32.GetFileType(wintypes.HANDLE(handle))
        if kind == _FILE_TYPE_DISK:
            return True
        forever = timeout_ms is None or timeout_ms < 0
        deadline = None if forever else time.monotonic() + timeout_ms / 1000
        while True:
            available = wintypes.DWORD(0)
            if kind == _FILE_TYPE_PIPE:
                ok = _kernel32.PeekNamedPipe(wintypes.HANDLE(handle), None, 0, None,
                                             ctypes.byref(available), None)
                # A broken pipe reads as its end, which the caller must see.
                if not ok or available.value > 0:
                    return True
            if deadline is not None and time.monotonic() >= deadline:
                return False
            time.sleep(0.001)
else:
    import select

    def readable(fd, timeout_ms):
        timeout = None if timeout_ms is None or timeout_ms < 0 else timeout_ms / 1000
        ready, _, _ = select.select([fd], [], [], timeout)
        return bool(ready)
