#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and packs them, with icon.raw and a README for
# Windows users, into dist/quorvane-i-windows-x64.zip. Names every missing piece and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/mingw
name=quorvane-i-windows-x64
pieces=(Terminal.exe wireframe.exe bouncing.exe pixconv.exe icon.raw)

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
# The build keeps debug information; users get the programs without it.
x86_64-w64-mingw32-strip "$stage"/*.exe
# Windows line ends, so every editor shows the lines.
sed 's/$/\r/' terminal/platform/win32/README-windows.txt >"$stage/README.txt"
(cd dist && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "dist/$name.zip"
