#!/usr/bin/env bash
# Runs a Windows console program under 32-bit Wine, in the prefix named by
# VELTRANE_WINE_PREFIX, without a display (console programs need none).
#   wine.sh PROGRAM.exe [ARGUMENTS...]   exit status: the program's
#   wine.sh --init                       makes the prefix when missing
#   wine.sh --stop                       ends the prefix's Wine processes
set -euo pipefail
: "${VELTRANE_WINE_PREFIX:?set VELTRANE_WINE_PREFIX to the Wine prefix to use}"
export WINEPREFIX=$VELTRANE_WINE_PREFIX WINEARCH=win32 WINEDEBUG=-all
# No downloads of Mono or Gecko, which console programs need neither of.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine reads the command line in the locale's encoding: UTF-8, so that
# names outside ASCII reach the program whole.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
case "${1:-}" in
  --init)
    if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
      mkdir -p "$(dirname "$WINEPREFIX")"
      wine wineboot --init >/dev/null 2>&1
      wineserver -w
    fi
    [ -d "$WINEPREFIX/drive_c/windows" ] || { echo "wine.sh: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
    ;;
  --stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
  *)
    exec wine "$@"
    ;;
esac
