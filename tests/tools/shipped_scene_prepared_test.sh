#!/bin/bash
# The shipped scene is written by hand with templates and instances. It passes --check-scene,
# and --prepare-scene writes it back with its instances kept, the same when prepared again.
# (That it loads as prepared, and its baked navigation mesh, are checked by test_app.)
# Usage: shipped_scene_prepared_test.sh RESTAURANT SOURCE_DIR
set -eu
binary=$1 source=$2
scene=$source/scenes/default.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$@"; exit 1; }

"$binary" --check-scene "$scene" >"$work/check.txt" 2>&1 || { cat "$work/check.txt"; fail "the shipped scene fails --check-scene"; }
"$binary" --prepare-scene "$scene" --out "$work/once.json" >/dev/null
grep -q '"instance"' "$work/once.json" || fail "--prepare-scene wrote the shipped scene without its instances"
mkdir "$work/again"
"$binary" --prepare-scene "$work/once.json" --out "$work/again/once.json" >/dev/null
if ! cmp -s "$work/once.json" "$work/again/once.json"; then
  diff "$work/once.json" "$work/again/once.json" | head -20
  fail "preparing the prepared shipped scene changes it"
fi
