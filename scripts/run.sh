#!/usr/bin/env bash
# Starts the freshly built Terminal in the folder that holds the built programs, so the
# demos can be started by name from its prompt. QV_BIN names another such folder (tests).
set -euo pipefail
cd "${QV_BIN:-$(dirname "$0")/../build/native/bin}"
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
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# Runs the command with its standard error shown and kept in $errors; returns its status.
run_keeping_errors() {
  local status
  { "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; status=${PIPESTATUS[0]}; } 3>&1
  return "$status"
}

status=0
run_keeping_errors ./Terminal || status=$?
# Terminal names a missing sound device itself and ends with 255: start it again without sound.
if [ "$status" -eq 255 ] && grep -q '^Terminal: no sound output device could be opened' "$errors"; then
  echo "make run: this machine has no sound output device; starting Terminal without sound (SDL_AUDIODRIVER=dummy)." >&2
  status=0
  SDL_AUDIODRIVER=dummy ./Terminal || status=$?
fi
exit "$status"
