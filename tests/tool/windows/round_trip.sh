#!/usr/bin/env bash
# veltrane.exe under Wine against the Linux tool: the same inputs packed by
# both give the same installer byte for byte; list, test and extract of
# veltrane.exe say and write what the Linux tool does; a second extract
# into the same folder is refused as such (exit 4); the next pack removes
# the temporary output a killed one left. The output folder's
# name is Greek and one installer's name German, so UTF-8 arguments must
# reach the program whole and every file name be made from them.
#   round_trip.sh WINE_SH VELTRANE_EXE VELTRANE STUB SAVER SOURCE_DIR WORK_DIR
set -euo pipefail
wine_sh=$1 exe=$2 tool=$3 stub=$4 saver=$5 src=$6 work=$7
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$saver" sea.scr
cp "$src/README.md" sea.dat
cp "$src/tests/golden/README.md" fish.txt
cp "$stub" stub.exe
cp "$stub" fish.bin

fail() { echo "round trip: $*" >&2; exit 1; }
win() { bash "$wine_sh" "$exe" "$@"; }
# Windows prints lines ending in CR LF.
crlf() { tr -d '\r'; }

pack=(pack --stub stub.exe --name "Meereswelt" --jobs 2 -q sea.scr sea.dat fish.txt fish.bin)
win "${pack[@]}" -o Sea.World.exe || fail "pack under Wine failed"
"$tool" "${pack[@]}" -o linux.exe || fail "pack on Linux failed"
cmp Sea.World.exe linux.exe || fail "veltrane.exe packed other bytes than the Linux tool"
rm linux.exe

win list Sea.World.exe | crlf >list.win || fail "list under Wine failed"
"$tool" list Sea.World.exe >list.linux
diff -u list.linux list.win || fail "list differs"
win list --json Sea.World.exe | crlf >json.win || fail "list --json under Wine failed"
"$tool" list --json Sea.World.exe >json.linux
diff -u json.linux json.win || fail "list --json differs"
win test Sea.World.exe | crlf >test.win || fail "test under Wine failed"
"$tool" test Sea.World.exe >test.linux
diff -u test.linux test.win || fail "test differs"

out=$'Ausgabe-\xce\x98\xce\xac\xce\xbb\xce\xb1\xcf\x83\xcf\x83\xce\xb1'
win extract -q Sea.World.exe -d "$out" || fail "extract under Wine failed"
"$tool" extract -q Sea.World.exe -d linux-out || fail "extract on Linux failed"
[ -d "$out" ] || fail "the output folder's UTF-8 name did not arrive whole: $(ls)"
diff -r linux-out "$out" || fail "extract wrote other files"
cmp sea.scr "$out/SEA.SCR" || fail "the saver did not come back as it went in"

set +e
win extract -q Sea.World.exe -d "$out" 2>refused.txt
status=$?
set -e
[ "$status" -eq 4 ] || fail "a second extract exited $status, not 4: $(cat refused.txt)"
diff -r linux-out "$out" || fail "the refused extract changed files"
# A name outside ASCII for the installer and its folder: written, read and
# extracted through the same names as on Linux, leaving nothing behind.
uebung=$'\xc3\x9cbung'
mkdir "$uebung"
win "${pack[@]}" -o "$uebung/$uebung.exe" || fail "pack to a non-ASCII name under Wine failed"
cmp Sea.World.exe "$uebung/$uebung.exe" || fail "the non-ASCII installer differs"
win pack -n "${pack[@]:1}" -o "$uebung/$uebung.exe" >/dev/null || fail "pack -n to a non-ASCII folder failed"
win extract -q "$uebung/$uebung.exe" -d "$uebung/out" || fail "extract of a non-ASCII installer under Wine failed"
"$tool" extract -q "$uebung/$uebung.exe" -d linux-uebung || fail "extract of the non-ASCII installer on Linux failed"
diff -r linux-uebung "$uebung/out" || fail "extract of the non-ASCII installer wrote other files"
# The temporary output that a killed pack left goes with the next pack to
# that output, which names it.
printf 'cut off' >.Sea.World.exe.tmp-Kil1ed
win "${pack[@]}" -o Sea.World.exe 2>removed.txt || fail "pack beside a killed pack's leftover failed"
grep -q "removed leftover temporary file .Sea.World.exe.tmp-Kil1ed of an interrupted pack" \
    removed.txt || fail "pack did not name the leftover it removed: $(cat removed.txt)"
[ ! -e .Sea.World.exe.tmp-Kil1ed ] || fail "the killed pack's leftover is still there"
leftovers=$(find . -name '.*.tmp-*' -o -name '.*.veltrane-*' -o -name '.veltrane-scratch-*')
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"
# Pictures scaled to a screen: the resampler and the JPEG encoder give the
# same bytes in the 32-bit Windows build.
python3 - <<'PY'
import struct
width, height = 300, 200
row = bytearray()
pixels = bytearray()
for y in range(height):
    row = bytearray()
    for x in range(width):
        row += bytes(((x * 7 + y * 3) % 256, (x * y) % 256, (255 - x + y) % 256))
    pixels += row + bytes((-len(row)) % 4)
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open("photo.bmp", "wb").write(header + info + pixels)
PY
show=(pack --slideshow --stub stub.exe --saver sea.scr --name "Bilder" -q --shrink 120x120 --quality 80 photo.bmp)
win "${show[@]}" -o Bilder.exe || fail "pack --slideshow --shrink under Wine failed"
"$tool" "${show[@]}" -o linux.exe || fail "pack --slideshow --shrink on Linux failed"
cmp Bilder.exe linux.exe || fail "veltrane.exe scaled a picture to other bytes than the Linux tool"
echo "round trip: veltrane.exe packs, lists, tests and extracts as the Linux tool does"
