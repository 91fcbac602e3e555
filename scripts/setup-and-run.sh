#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds NORUK (Release: noruk-batch and the window program noruk)
# and runs the bundled example channel.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DNORUK_TESTS=OFF -DNORUK_BENCH=OFF >/dev/null
cmake --build "$root/build/release" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target noruk-batch noruk
run="$root/examples/channel/run"
rm -rf "$run"
mkdir -p "$run"
cp "$root/examples/channel/control" "$root/examples/channel/koordina" "$run/"
cd "$run"
"$root/build/release/apps/noruk-batch"
echo "Example finished; its files are in $run (log: boogie)."
