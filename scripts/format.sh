#!/usr/bin/env bash
# Lays out every C++ file of the tree as .clang-format says, or with --check only reports the
# files that differ (the check that scripts/test.sh runs before it builds).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t files < <(find apps bench common equations flow2d flow3d plugins results sediment \
                          setup tests turbulence ui -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
