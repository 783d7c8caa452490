#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with --sanitize). Prints the build folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$here/build"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  # Optimised: the long simulated runs of the tests stay quick under the sanitizers.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESTAURANT_SANITIZE=ON -DRESTAURANT_BENCH=OFF)
fi
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$dir" "${flags[@]}" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
cmake --build "$dir" -j"$jobs" >&2
echo "$dir"
