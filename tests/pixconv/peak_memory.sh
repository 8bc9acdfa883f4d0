#!/usr/bin/env bash
# pixconv's peak memory on a small file that decodes to a big picture: an all-zero 8192 x 8192
# RGBA PNG of about 260 KB becomes 256 MiB of raw pixels. Holding the decoded picture twice
# (the compressed rows and the pixels) would peak near 512 MiB; the bound allows one decoded
# picture and a half.
# usage: peak_memory.sh PIXCONV WORK_DIR
set -uo pipefail
pixconv=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
side=8192
python3 - "$side" <<'PY' || exit 1
import struct, sys, zlib
side = int(sys.argv[1])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = bytes(1 + 4 * side)
data = b''.join(packer.compress(row) for _ in range(side)) + packer.flush()
header = struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)
with open('zero.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', data) + chunk(b'IEND', b''))
PY
peak=$( { /usr/bin/time -f %M "$pixconv" zero.png zero.raw >/dev/null; } 2>&1 ) || { echo "pixconv failed: $peak"; exit 1; }
bytes=$((side * side * 4))
failed=0
[ "$(stat -c %s zero.raw)" == "$bytes" ] || { echo "zero.raw is not $bytes bytes"; failed=1; }
cmp -s zero.raw <(head -c "$bytes" /dev/zero) || { echo "zero.raw is not all zero"; failed=1; }
bound=$((bytes / 1024 * 3 / 2))
echo "peak resident: $peak KiB for a $((bytes / 1024)) KiB picture (bound $bound KiB)"
[ "$peak" -lt "$bound" ] || { echo "peak $peak KiB is over $bound KiB"; failed=1; }
rm -f zero.raw
exit $failed
