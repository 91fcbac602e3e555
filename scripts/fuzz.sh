#!/usr/bin/env bash
# A long fuzzing run: broken projects, made by deterministic mutation of the example projects
# and of the files the program writes and reads back, through noruk-batch of the sanitizer
# build. CI runs a few hundred of them (ctest label "fuzz"); this runs as many as asked.
#
#   scripts/fuzz.sh [RUNS [SEED [FIRST]]]     defaults: 20000 runs, seed 23, from run 0
#
# Every run is repeatable on its own: scripts/fuzz.sh 1 SEED R repeats run R of that seed.
# The projects of the findings are kept in build/sanitize/fuzz-long/findings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20000}"
seed="${2:-23}"
first="${3:-0}"
"$root/scripts/deps.sh"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORUK_SANITIZE=ON \
      -DNORUK_UI=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DNORUK_BENCH=OFF >/dev/null
cmake --build "$root/build/sanitize" --target noruk-batch noruk-fuzz
"$root/build/sanitize/tests/noruk-fuzz" --batch "$root/build/sanitize/apps/noruk-batch" \
    --examples "$root/examples" --work "$root/build/sanitize/fuzz-long" \
    --runs "$runs" --seed "$seed" --first "$first" --timeout 300
