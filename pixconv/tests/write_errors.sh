#!/usr/bin/env bash
# pixconv when the output cannot take the bytes: the message, status 255, no partial file.
# usage: write_errors.sh PIXCONV PICTURE WORK_DIR
set -uo pipefail
pixconv=$1 picture=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
expect() { [ "$2" == "$3" ] || { echo "$1: got '$2', wanted '$3'"; failed=1; }; }

# A regular file that may grow to 1 KiB only: the write fails part way (EFBIG, the signal
# that would kill the process is ignored), so a partial file exists until pixconv removes it.
out=$(trap '' XFSZ; ulimit -f 1; "$pixconv" "$picture" limited.raw)
expect "size limit: status" "$?" 255
expect "size limit: output" "$out" "error: failed to write output file."
[ ! -e limited.raw ] || { echo "size limit: the partial limited.raw was left behind"; failed=1; }

# A full device: the error shows at the write or the close, and the device itself stays.
if [ -w /dev/full ]; then
  out=$("$pixconv" "$picture" /dev/full)
  expect "full device: status" "$?" 255
  expect "full device: output" "$out" "error: failed to write output file."
  [ -c /dev/full ] || { echo "full device: /dev/full was removed"; failed=1; }
fi
exit $failed
