#!/usr/bin/env bash
# Builds and runs every test twice: the Release build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (there the convergence runs use coarse fixtures). The benchmarks
# are built with the Release build but not run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc)"

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j"$jobs"
(cd "$root/build/release" && ctest --output-on-failure -j"$jobs")

cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORUK_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DNORUK_BENCH=OFF >/dev/null
cmake --build "$root/build/sanitize" -j"$jobs"
(cd "$root/build/sanitize" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs")
