#!/usr/bin/env bash
# Builds the project (the host preset, and the README's release build in
# build/release) and runs the benchmark (bench/run.py); arguments go to it. The targets that compare with the code as it was before the fast
# decoder and the exact match finder (the decoder's speed, level 9's speed)
# need that code's bench_codec: it is built from BASELINE_COMMIT (default
# below) into a scratch folder, unless --baseline PATH is given or this is no
# git checkout, in which case those two targets are reported as not checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh bench
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" >/dev/null
# The build the README installs, made as it says, to time against the
# preset's: an unoptimised release shows there.
cmake -S . -B build/release -DVELTRANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null

# The last commit before the fast decoder, the stub decoder's 32-bit bit
# buffer and the exact match finder.
baseline_commit=${BASELINE_COMMIT:-2c48da753d081e816d06efdff966670ecdb61fc8}
args=(--release-bin build/release/bin "$@")
if [[ " $* " != *" --baseline "* ]] && git cat-file -e "$baseline_commit^{commit}" 2>/dev/null; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  git archive "$baseline_commit" | tar -x -C "$scratch"
  if cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DVELTRANE_WINDOWS=OFF -DVELTRANE_BIN_DIR="$scratch/bin" >"$scratch/build.log" 2>&1 &&
     cmake --build "$scratch/build" --target bench_codec >>"$scratch/build.log" 2>&1; then
    args+=(--baseline "$scratch/bin/bench_codec" --baseline-name "${baseline_commit:0:7}")
  else
    echo "bench: the baseline ($baseline_commit) did not build; see below" >&2
    tail -20 "$scratch/build.log" >&2
  fi
fi
python3 bench/run.py "${args[@]}"
