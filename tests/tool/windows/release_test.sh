#!/usr/bin/env bash
# The release archive for Windows: it holds one folder with veltrane.exe, the
# stub, the slide-show saver, the README, the licence, the third-party
# notices, and in docs/ the manual as plain text and the JSON schema; the veltrane.exe unpacked from it is large-address-aware,
# answers --version and --help under Wine and, with no --stub, packs with
# the stub beside it.
#   release_test.sh WINE_SH ARCHIVE.zip SOURCE_DIR WORK_DIR
set -euo pipefail
wine_sh=$1 archive=$2 src=$3 work=$4
fail() { echo "release archive: $*" >&2; exit 1; }
[ -f "$archive" ] || fail "$archive is missing"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cmake -E tar xf "$archive"
folder=$(basename "$archive" .zip)
[ -d "$folder" ] || fail "no folder $folder in the archive: $(ls)"
expected=(veltrane.exe veltrane-stub.exe veltrane-slideshow.scr README.md LICENSE
          THIRD-PARTY-NOTICES.txt docs/veltrane.txt docs/json-schema.md)
for file in "${expected[@]}"; do
  [ -s "$folder/$file" ] || fail "$file is missing or empty"
done
extra=$(cd "$folder" && find . -type f | sed 's|^\./||' | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
cmp "$folder/README.md" "$src/README.md" || fail "README.md is not the source tree's"
cmp "$folder/LICENSE" "$src/LICENSE" || fail "LICENSE is not the source tree's"
# --help names docs/json-schema.md: there it is, beside the program.
cmp "$folder/docs/json-schema.md" "$src/docs/json-schema.md" ||
  fail "docs/json-schema.md is not the source tree's"
manual="$folder/docs/veltrane.txt"
grep -q 'veltrane pack' "$manual" || fail "docs/veltrane.txt holds no manual"
! grep -q $'\e\|\b' "$manual" || fail "docs/veltrane.txt holds escape sequences or overstriking"
[ "$(grep -c $'\r$' "$manual")" -eq "$(wc -l <"$manual")" ] ||
  fail "docs/veltrane.txt has lines that do not end in CR LF"
# veltrane.exe links winpthreads statically; its notice goes with it.
grep -q 'winpthreads' "$folder/THIRD-PARTY-NOTICES.txt" || fail "the notices leave out winpthreads"

exe="$folder/veltrane.exe"
# It maps its inputs and the installer: large-address-aware, so that a
# 32-bit process on 64-bit Windows has 4 GiB of addresses for them
# (IMAGE_FILE_LARGE_ADDRESS_AWARE in the COFF header's Characteristics).
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
characteristics=$(od -An -tu2 -j$((pe + 22)) -N2 "$exe" | tr -d ' ')
(( characteristics & 0x20 )) || fail "veltrane.exe is not large-address-aware"
version=$(bash "$wine_sh" "$exe" --version | tr -d '\r')
[[ "${version%%$'\n'*}" =~ ^veltrane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $version"
[[ "$version" == *"Licence: zlib"* ]] || fail "--version names no licence: $version"
bash "$wine_sh" "$exe" --help | grep -q '^Usage: veltrane COMMAND' || fail "--help printed no usage"

# The stub comes from beside the program: GetModuleFileNameW finds it.
cp "$folder/veltrane-slideshow.scr" saver.scr
printf 'data\n' >data.dat
bash "$wine_sh" "$exe" pack -q -o Probe.exe --name Probe saver.scr data.dat ||
  fail "the unpacked veltrane.exe did not pack with its own stub"
bash "$wine_sh" "$exe" test Probe.exe >/dev/null || fail "the packed installer does not test OK"
echo "release archive: $(basename "$archive") holds ${expected[*]}; veltrane.exe runs"
