#!/usr/bin/env bash
# Benchmark: the Studio packs the benchmark corpus (bench/make_corpus.sh) at
# level 6 against the native `veltrane pack`.
#   studio/bench/run.sh [--level N] [--runs N]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bash scripts/setup.sh bench
bash scripts/studio.sh --build >/dev/null
corpus=$root/build/studio-bench/corpus
if [ ! -f "$corpus/SOURCES" ]; then
  bash bench/make_corpus.sh "$corpus" "$root/build/bin/veltrane-sample.scr" >/dev/null
fi
exec node studio/bench/pack_speed.mjs --corpus "$corpus" "$@"
