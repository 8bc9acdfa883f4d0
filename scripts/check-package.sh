#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root (debootstrap, minbase) with apt, so
# its dependencies come from the mirror as on a user's machine, and checks that Terminal,
# qvrender and pixconv are on PATH there and run: --version of each, and a stream drawn and
# checked by qvrender. Prints how long each step took. Needs root and the Debian mirror.
# usage: scripts/check-package.sh [PACKAGE.deb]   (default: the one `make package` built)
#        KEEP_ROOT=1 leaves the root in build/package/check-root for a look around.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/package/quorvane_*.deb 2>/dev/null | head -n 1)}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "check-package: no package: run 'make package' first, or name the .deb" >&2
  exit 1
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
root="$PWD/build/package/check-root"
version=$(dpkg-deb -f "$deb" Version)

command -v debootstrap >/dev/null || scripts/install-deps.sh

started=$SECONDS
step_started=$SECONDS
step() {
  echo "check-package: $* ($((SECONDS - step_started)) s)"
  step_started=$SECONDS
}

# Whatever is mounted inside the root (our proc, or debootstrap's own proc and sys when it was
# stopped half-way) goes first, deepest first; rm never leaves the root's file system.
unmount_all() {
  local mounts
  mounts=$(awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r)
  for m in $mounts; do
    umount -l "$m" 2>/dev/null || true
  done
}
cleanup() {
  unmount_all
  if [ -z "${KEEP_ROOT:-}" ]; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

unmount_all
rm -rf --one-file-system "$root"
mkdir -p "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; exit 1; }
step "clean Debian 12 root made"

cp "$deb" "$root/tmp/quorvane.deb"
mount -t proc proc "$root/proc"
# apt resolves the package's dependencies from the mirror, as it would for a user.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/quorvane.deb \
  </dev/null >"$root.log" 2>&1 || { tail -n 20 "$root.log" >&2; exit 1; }
step "package and its dependencies installed"

failures=0
expect() {
  if [ "$2" != "$3" ]; then
    echo "check-package: $1: got '$2', wanted '$3'" >&2
    failures=$((failures + 1))
  fi
}
in_root() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    sh -c "$1" 2>&1 || true
}
for program in Terminal qvrender pixconv wireframe bouncing; do
  expect "$program on PATH" "$(in_root "command -v $program")" "/usr/bin/$program"
  expect "$program --version" "$(in_root "$program --version")" "$program $version"
done
expect "bouncing's icon" "$(in_root 'wc -c < /usr/share/quorvane/icon.raw')" 16384
# A red 4 x 3 picture: the programs load and do their work with the libraries apt chose.
expect "qvrender draws" "$(in_root "cd /tmp && printf '\\001\\011\\000\\000\\377\\377\\006' > red.bin &&
  qvrender -s 4x3 red.bin red.png && echo drawn")" drawn
expect "qvrender --check" "$(in_root "printf '\\010\\000' | qvrender --check -; echo \$?")" \
  "offset 0: OP_SCALE 0 is taken as 1
1"
expect "pixconv reads the picture qvrender wrote" \
  "$(in_root 'cd /tmp && pixconv red.png red.raw && wc -c < red.raw')" 48
step "programs checked"

echo "check-package: $((SECONDS - started)) s in all, $failures failure(s)"
[ "$failures" -eq 0 ]
