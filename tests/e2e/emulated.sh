#!/usr/bin/env bash
# Runs a command the way a machine whose kernel cannot execute 32-bit x86
# programs runs the end-to-end tests: every 32-bit program the command
# starts (Wine's loader and server among them) runs under qemu's user-mode
# emulator.
#
#   tests/e2e/emulated.sh COMMAND [ARG...]
#
# The command runs in a user and mount namespace of its own with a
# binfmt_misc instance of its own (Linux 6.7 and later), in which the
# emulator is registered for i386 ELF programs with the F flag. Nothing
# outside the namespace sees that registration: other processes on the
# machine go on running 32-bit programs natively. The emulator comes from
# qemu-user (bookworm-backports, version 8 or later), installed when missing;
# the package registers nothing with the machine's binfmt_misc.
#
# Exit status: the command's, or 1 with the reason when the namespace, the
# private binfmt_misc or the emulator cannot be had.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

emulator_major() {
  local major
  major=$("$1" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\).*/\1/p')
  echo "${major:-0}"
}
find_emulator() {
  local candidate
  for candidate in /usr/bin/qemu-i386-static /usr/bin/qemu-i386; do
    if [ -x "$candidate" ] && [ "$(emulator_major "$candidate")" -ge 8 ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

if [ "${VELTRANE_EMULATED_INSIDE:-}" != 1 ]; then
  if ! emulator=$(find_emulator); then
    echo "emulated: installing qemu-user from bookworm-backports" >&2
    # qemu-user alone: its recommended qemu-user-binfmt would register the
    # emulator for the whole machine.
    # shellcheck source=backports.sh
    . "$(dirname "${BASH_SOURCE[0]}")/backports.sh"
    if ! install_from_backports qemu-user; then
      echo "emulated: installing qemu-user failed" >&2
      exit 1
    fi
    emulator=$(find_emulator) || { echo "emulated: no qemu-i386 of version 8 or later" >&2; exit 1; }
  fi
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "emulated: this machine refuses a user and mount namespace (unshare --user --mount)" >&2
    exit 1
  fi
  export VELTRANE_EMULATED_INSIDE=1 VELTRANE_EMULATOR="$emulator"
  exec unshare --user --map-root-user --mount --propagation private -- "$0" "$@"
fi

# Inside the namespace: a binfmt_misc of its own where the machine's is.
binfmt=/proc/sys/fs/binfmt_misc
if ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
  echo "emulated: binfmt_misc cannot be mounted in a user namespace here (Linux $(uname -r); 6.7 or later is needed)" >&2
  exit 1
fi
# i386 ELF executables and shared objects (e_machine 3, e_type 2 or 3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":qemu-i386:M::$magic:$mask:$VELTRANE_EMULATOR:F" >"$binfmt/register"
# qemu answers QEMU_VERSION with its own version instead of running the
# program: proof that 32-bit programs now go through it.
probe=/usr/lib/wine/wine
if [ -x "$probe" ] && ! QEMU_VERSION=1 "$probe" --version 2>/dev/null | grep -q '^qemu-i386 version'; then
  echo "emulated: $probe still runs natively although $VELTRANE_EMULATOR is registered" >&2
  exit 1
fi
exec "$@"
