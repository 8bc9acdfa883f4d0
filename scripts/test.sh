#!/usr/bin/env bash
# Every test of the project: native build and tests (end-to-end included), the same unit and
# Linux end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# build's tests under Wine, and a short fuzzing run. Fails when any of them fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

step "dependencies"
scripts/install-deps.sh

step "native build and tests"
cmake -S . -B build/native -DQV_BENCH=ON -DQV_E2E=ON >/dev/null
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j 4

# float-cast-overflow is not part of "undefined" in GCC; the mixer's saturation tests need it.
# Terminal is built the same way and the Linux end-to-end suite runs against it, so a leak or
# a bad access in the host (window, children, log) fails the run too.
step "unit and Linux end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DQV_HOST=ON -DQV_E2E=ON -DQV_SANITIZE=address,undefined,float-cast-overflow >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -R '^unit_'
# A leak or bad access ends a program with an error status, which the tests see; the one leak
# that lies in a system library is suppressed (tests/e2e/lsan.supp says why).
LSAN_OPTIONS="suppressions=$PWD/tests/e2e/lsan.supp:print_suppressions=0" \
  ctest --test-dir build/sanitize --output-on-failure -j 4 -R '^e2e_'

step "Windows build, unit, qvrender, child seam and end-to-end tests under Wine"
cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQV_E2E=ON >/dev/null
# The prefix is made whole before the build, whose icon step runs pixconv.exe under Wine.
. scripts/wine-env.sh build/mingw
cmake --build build/mingw -j "$jobs"
ctest --test-dir build/mingw --output-on-failure -R '^(unit|qvrender|wine_e2e|win32)_'
wineserver -k || true

step "fuzzing (short run)"
scripts/fuzz.sh 30
