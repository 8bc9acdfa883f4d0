#!/usr/bin/env bash
# Starts the freshly built Terminal in the folder that holds the built programs.
set -euo pipefail
cd "$(dirname "$0")/../build/native/bin"
if [ ! -x ./Terminal ]; then
  echo "Terminal is not built yet on this target; the core, qvrender and the tests are." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Terminal needs an X display (set DISPLAY, or run it under Xvfb)." >&2
  exit 1
fi
exec ./Terminal
