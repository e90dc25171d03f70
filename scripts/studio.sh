#!/usr/bin/env bash
# Builds Veltrane Studio and serves it locally.
#   scripts/studio.sh           build everything it needs, then serve it on
#                               http://127.0.0.1:8080/ (PORT=... for another)
#   scripts/studio.sh --build   build only; the site is build/web/site
#   scripts/studio.sh --web     build the web preset alone, over the stub and
#                               savers already in $VELTRANE_BIN (default
#                               build/bin), as the tests do
# The built folder works from any static host and opened straight from disk
# (build/web/site/index.html).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-serve}
bin=${VELTRANE_BIN:-$root/build/bin}

if [ "$mode" != "--web" ]; then
  bash scripts/setup.sh
  cmake --preset host >/dev/null
  cmake --build --preset host --target windows
fi
cmake --preset web -DVELTRANE_STUB="$bin/veltrane-stub.exe" \
  -DVELTRANE_SAMPLE_SAVER="$bin/veltrane-sample.scr" \
  -DVELTRANE_SLIDESHOW_SAVER="$bin/veltrane-slideshow.scr" >/dev/null
cmake --build --preset web
site=$root/build/web/site
[ "$mode" = serve ] || exit 0
port=${PORT:-8080}
echo "Veltrane Studio: http://127.0.0.1:$port/  (Ctrl+C ends)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
