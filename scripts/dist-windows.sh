#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and packs them, with icon.raw and a README for
# Windows users, into dist/quorvane-i-windows-x64.zip. Names every missing piece and fails.
# What a user needs to write a program of their own (quorvane.h, the Python package, the
# protocol guide, the examples and ball.exe built from one of them) comes along when the tree
# has it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/mingw
name=quorvane-i-windows-x64
pieces=(Terminal.exe wireframe.exe bouncing.exe pixconv.exe qvrender.exe icon.raw)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
built=yes
cmake --build "$build" -j 4 || built=no

missing=()
for piece in "${pieces[@]}"; do
  [ -f "$build/bin/$piece" ] || missing+=("$piece")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "dist-windows: no release, missing from $build/bin: ${missing[*]}" >&2
  exit 1
fi
# Never pack programs left over from an earlier build.
if [ "$built" = no ]; then
  echo "dist-windows: no release, the Windows build failed (see above)" >&2
  exit 1
fi

stage="dist/$name"
rm -rf "$stage" "dist/$name.zip"
mkdir -p "$stage"
for piece in "${pieces[@]}"; do
  cp "$build/bin/$piece" "$stage/"
done
# The texts to read get Windows line ends, so every editor shows the lines.
crlf() { sed 's/\r\?$/\r/' "$1" >"$2"; }
crlf terminal/platform/win32/README-windows.txt "$stage/README.txt"
if [ -f docs/protocol.md ]; then
  crlf docs/protocol.md "$stage/protocol.md"
fi
if [ -f kit/quorvane.h ]; then
  cp kit/quorvane.h "$stage/"
fi
# The Python package's sources, where the Python example looks for them.
if [ -d kit/python/quorvane ]; then
  mkdir -p "$stage/python"
  cp -r kit/python/quorvane kit/python/pyproject.toml kit/python/README.md "$stage/python/"
  rm -rf "$stage/python/quorvane/__pycache__"
fi
if [ -d examples ]; then
  cp -r examples "$stage/"
  if [ -f "$build/bin/ball.exe" ]; then
    cp "$build/bin/ball.exe" "$stage/examples/"
  fi
fi
# The build keeps debug information; users get the programs without it.
find "$stage" -name '*.exe' -exec x86_64-w64-mingw32-strip {} +
(cd dist && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "dist/$name.zip"
