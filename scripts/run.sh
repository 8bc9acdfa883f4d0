#!/usr/bin/env bash
# Starts the freshly built Terminal in the folder that holds the built programs, so the
# demos can be started by name from its prompt.
set -euo pipefail
cd "$(dirname "$0")/../build/native/bin"
if [ ! -x ./Terminal ]; then
  echo "Terminal is not built: run 'make run' (or 'make build') first." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Terminal needs an X display (run it from a desktop session, or set DISPLAY)." >&2
  exit 1
fi
if ! xdpyinfo >/dev/null 2>&1; then
  echo "Cannot reach the X display '$DISPLAY': Terminal needs a running X server or XWayland." >&2
  exit 1
fi
export PATH="$PWD:$PATH"
status=0
./Terminal || status=$?
# Terminal ends silently with 255 when no audio device opens; say what to try.
if [ "$status" -eq 255 ]; then
  echo >&2
  echo "Terminal ended at start-up (status 255). Without another message, no audio output device could be opened; SDL_AUDIODRIVER=dummy make run starts it without sound." >&2
fi
exit "$status"
