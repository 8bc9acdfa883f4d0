#!/usr/bin/env bash
# pixconv when the output cannot take the bytes, and outputs that are not plain files: the
# message, status 255, nothing left half written, and nothing but the output ever changed.
# usage: write_errors.sh PIXCONV PICTURE WORK_DIR
set -uo pipefail
pixconv=$1 picture=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
expect() { [ "$2" == "$3" ] || { echo "$1: got '$2', wanted '$3'"; failed=1; }; }
# Only the names given remain in the folder: no temporary is left behind.
expect_files() { expect "$1: files" "$(ls -A | tr '\n' ' ')" "$2"; }

"$pixconv" "$picture" good.raw || { echo "cannot convert $picture"; exit 1; }
printf 'old' > old.raw

# A regular file that may grow to 1 KiB only: the write fails part way (EFBIG, the signal
# that would kill the process is ignored). Neither a new name, an existing output, the
# target of a link nor the input itself (given as the output too) may change.
cp "$picture" same.png
cp old.raw existing.raw
cp old.raw target.raw && ln -s target.raw link.raw
while read -r input output; do
  out=$(trap '' XFSZ; ulimit -f 1; "$pixconv" "$input" "$output")
  expect "size limit, $output: status" "$?" 255
  expect "size limit, $output: output" "$out" "error: failed to write output file."
done <<CASES
$picture limited.raw
$picture existing.raw
$picture link.raw
same.png same.png
CASES
[ ! -e limited.raw ] || { echo "size limit: the partial limited.raw was left behind"; failed=1; }
cmp -s existing.raw old.raw || { echo "size limit: existing.raw was changed"; failed=1; }
cmp -s target.raw old.raw || { echo "size limit: the link's target was changed"; failed=1; }
[ -L link.raw ] || { echo "size limit: link.raw is no longer a link"; failed=1; }
cmp -s same.png "$picture" || { echo "size limit: the input was changed"; failed=1; }
expect_files "size limit" "existing.raw good.raw link.raw old.raw same.png target.raw "

# Success through a link: the target gets the pixels, the link stays a link.
out=$("$pixconv" "$picture" link.raw)
expect "link: status" "$?" 0
cmp -s target.raw good.raw || { echo "link: the target does not hold the pixels"; failed=1; }
[ -L link.raw ] || { echo "link: link.raw is no longer a link"; failed=1; }

# A pipe as the input is read whole before it is decoded.
out=$(cat "$picture" | "$pixconv" /dev/stdin stdin.raw)
expect "pipe input: status" "$?" 0
cmp -s stdin.raw good.raw || { echo "pipe input: stdin.raw does not hold the pixels"; failed=1; }

# A FIFO is written in place. The reader gives up after a while, so a run that replaced the
# FIFO instead cannot hang the test.
mkfifo pipe.raw
timeout 20 cat pipe.raw > piped.raw &
reader=$!
out=$("$pixconv" "$picture" pipe.raw)
expect "fifo: status" "$?" 0
wait $reader
[ -p pipe.raw ] || { echo "fifo: pipe.raw is no longer a FIFO"; failed=1; }
cmp -s piped.raw good.raw || { echo "fifo: the reader did not get the pixels"; failed=1; }

# A full device: the error shows at the write or the close, and the device stays. A node of
# the full device made here stands in for /dev/full, so a wrong run cannot replace the
# machine's own.
if mknod full c 1 7 2>/dev/null; then
  out=$("$pixconv" "$picture" full)
  expect "full device: status" "$?" 255
  expect "full device: output" "$out" "error: failed to write output file."
  [ -c full ] || { echo "full device: the device was replaced or removed"; failed=1; }
fi
exit $failed
