#!/usr/bin/env bash
# `cmake --install` of this build into a temporary prefix, then the installed game run headless
# from another folder: it must find its scene and assets under the prefix alone, and the
# installed balance sweep must run it too.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log" >&2; exit 1; }
for f in bin/restaurant bin/balance-sweep share/restaurant/scenes/default.json share/restaurant/assets; do
  [ -e "$prefix/usr/$f" ] || { echo "install_test: $f was not installed" >&2; exit 1; }
done
# Run from an empty folder so nothing is found through the working directory; the build tree's
# copies are out of reach through the prefix's own path.
mkdir "$prefix/elsewhere"
cd "$prefix/elsewhere"
"$prefix/usr/bin/restaurant" --headless --seconds 3 --save :memory: --state-out state.json
python3 -c 'import json,sys; d=json.load(open("state.json")); sys.exit(0 if d.get("objects") else 1)' ||
  { echo "install_test: the installed game's state dump holds no objects" >&2; exit 1; }
"$prefix/usr/bin/restaurant" --check-scene "$prefix/usr/share/restaurant/scenes/default.json" >/dev/null
"$prefix/usr/bin/balance-sweep" --out sweep --seeds 1-1 --seconds 5 >/dev/null 2>&1 ||
  { echo "install_test: the installed balance-sweep failed" >&2; exit 1; }
[ -s sweep/sweep.md ] || { echo "install_test: the installed balance-sweep wrote no sweep.md" >&2; exit 1; }
echo "install_test: installed to a prefix and ran headless from it"
