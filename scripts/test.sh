#!/usr/bin/env bash
# Builds and runs every test twice: the Release build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (there the convergence runs use coarse fixtures and the option
# sweep, label "sweep", runs one case of each family). The benchmarks are built with the
# Release build but not run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# The layout of every C++ file is the one .clang-format gives (scripts/format.sh lays it out).
"$root/scripts/format.sh" --check
# Parallel jobs of the builds and of ctest: every core unless the standard CMake variables
# CMAKE_BUILD_PARALLEL_LEVEL or CTEST_PARALLEL_LEVEL say otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}"

# Every option is set here, whatever an earlier configuration left in the cache (the example
# run of setup-and-run.sh configures build/release without tests). A build in which ctest finds
# no test fails.
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DNORUK_SANITIZE=OFF \
      -DNORUK_TESTS=ON -DNORUK_BENCH=ON -DNORUK_UI=ON >/dev/null
cmake --build "$root/build/release"
(cd "$root/build/release" && ctest --output-on-failure --no-tests=error)

cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORUK_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DNORUK_TESTS=ON -DNORUK_BENCH=OFF -DNORUK_UI=ON >/dev/null
cmake --build "$root/build/sanitize"
(cd "$root/build/sanitize" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure --no-tests=error)
