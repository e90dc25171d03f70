#!/usr/bin/env bash
# veltrane.exe keeps Windows' conventions under Wine: it expands wildcards in
# its operands itself, as cmd.exe leaves them (and not in option values such
# as the patterns of -e and --exclude, which take '\' between folders); a
# project file written on Windows (CR LF, '\' between folders) packs the
# same installer there and with the Linux tool; extract renames around
# existing files on request; a missing output folder is answered with
# cmd.exe's mkdir.
#   conventions.sh WINE_SH VELTRANE_EXE VELTRANE STUB SAVER WORK_DIR
set -euo pipefail
wine_sh=$1 exe=$2 tool=$3 stub=$4 saver=$5 work=$6
rm -rf "$work"
mkdir -p "$work/sub"
cd "$work"
fail() { echo "conventions: $*" >&2; exit 1; }
win() { bash "$wine_sh" "$exe" "$@"; }
crlf() { tr -d '\r'; }

cp "$saver" sub/veltrane-sample.scr
printf 'Daten\n' >sub/sea.dat
cp "$stub" sub/stub.exe
printf 'name = "Meereswelt"\r\nstub = sub\\stub.exe\r\nsaver = sub\\veltrane-sample.scr\r\ndata = sub\\sea.dat\r\n' >project.txt
win pack -q -p project.txt -o Sea.exe || fail "veltrane.exe did not pack the Windows project file"
"$tool" pack -q -p project.txt -o linux.exe || fail "the Linux tool did not pack the Windows project file"
cmp Sea.exe linux.exe || fail "the two tools packed other bytes from one project file"
cp Sea.exe Ocean.EXE

# As cmd.exe passes them: the program sees '*.exe' itself.
win test -q '*.exe' || fail "test *.exe failed"
win list '*.exe' | crlf >list.win || fail "list *.exe failed"
"$tool" list linux.exe Ocean.EXE Sea.exe >list.linux
diff -u list.linux list.win || fail "list *.exe did not take every installer, sorted"
win list --json 'sub\*.DAT' >/dev/null 2>&1 && fail "sub\\*.DAT is no installer, but list said so"
win extract -q -e '*.DAT' -d out 'S*.exe' || fail "extract -e '*.DAT' S*.exe failed"
[ -f out/Sea/Sea.DAT ] || fail "-e '*.DAT' did not choose the data file: $(find out)"
# --exclude takes -e's patterns, '\' between folders as Windows writes them.
win extract -q --exclude 'Sea\*.DAT' -d excl Sea.exe || fail "extract --exclude 'Sea\\*.DAT' failed"
[ "$(cd excl && find . | sort | tr '\n' ' ')" = ". ./SEA.SCR " ] ||
  fail "--exclude 'Sea\\*.DAT' left out other than the data file: $(find excl)"
win extract -q --collisions rename -d excl Sea.exe || fail "extract --collisions rename failed"
cmp excl/SEA.SCR excl/SEA_1.SCR || fail "--collisions rename did not write SEA_1.SCR: $(find excl)"
[ -f excl/Sea/Sea.DAT ] || fail "--collisions rename left out the data file: $(find excl)"
set +e
win test '*.zip' 2>nomatch.txt
status=$?
set -e
[ "$status" -ne 0 ] || fail "test *.zip with no match succeeded"
grep -q '\*\.zip: no file matches' nomatch.txt || fail "no match said: $(cat nomatch.txt)"

set +e
win pack -q --stub sub/stub.exe --name X -o 'missing\Sea.exe' sub/veltrane-sample.scr 2>mkdir.txt
set -e
grep -q 'mkdir "missing"' mkdir.txt || fail "the advice for a missing folder is not cmd.exe's: $(cat mkdir.txt)"
echo "conventions: wildcards, Windows project files and advice as on Windows"
