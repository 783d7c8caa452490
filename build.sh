#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with --sanitize). Prints the build folder.
# --target T builds only T (./play builds just the game). The build's own output goes to
# build*.log and is shown only when the build fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$here/build"
# Our own builds hold warnings as errors under g++ (a plain CMake build only warns).
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
werror=-DRESTAURANT_WERROR=ON
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize)
      dir="$here/build-asan"
      # Optimised: the long simulated runs of the tests stay quick under the sanitizers.
      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESTAURANT_SANITIZE=ON -DRESTAURANT_BENCH=OFF) ;;
    --target) targets+=(--target "$2"); shift ;;
    *) echo "build.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
# RESTAURANT_DEBUG_INFO=lines keeps line tables only (CI sets it): sanitizer reports still name
# file and line, and the compile is lighter than with full debug information.
if [ "${RESTAURANT_DEBUG_INFO:-}" = lines ]; then
  flags+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
fi
# RESTAURANT_PACKAGER_FLAGS=1 (CI sets it) builds build/ as a packager would: Debian's own flags
# (dpkg-buildflags: CXXFLAGS, CPPFLAGS with _FORTIFY_SOURCE, LDFLAGS) at the Release optimiser
# level (-O3 -DNDEBUG, which CMake puts after them), so one build meets what a Release build and
# a Debian package build each warn about. Otherwise the flags are reset to the plain ones.
base_c="" base_ld=""
if [ "${RESTAURANT_PACKAGER_FLAGS:-}" = 1 ] && [ "$dir" = "$here/build" ]; then
  base_c="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  base_ld="$(dpkg-buildflags --get LDFLAGS)"
  # Line tables are enough for CI's reports, and compile faster than Debian's full -g.
  [ "${RESTAURANT_DEBUG_INFO:-}" = lines ] && base_c="${base_c//-g /-g1 }"
  flags=(-DCMAKE_BUILD_TYPE=Release)
fi
flags+=("-DCMAKE_CXX_FLAGS=$base_c" "-DCMAKE_C_FLAGS=$base_c" "-DCMAKE_EXE_LINKER_FLAGS=$base_ld")
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
jobs="$(nproc 2>/dev/null || echo 2)"
log="$dir.build.log"
cmake -S "$here" -B "$dir" "${flags[@]}" "$werror" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
if ! cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$log" 2>&1; then
  grep -E "error|Error|undefined reference" "$log" | head -40 >&2 || true
  echo "build.sh: the build failed; the whole output is in $log" >&2
  exit 1
fi
echo "$dir"
