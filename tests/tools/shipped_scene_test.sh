#!/bin/bash
# The shipped scene is what the generator writes: its raw scene through --prepare-scene, byte for
# byte. Fails when tools/make_default_scene.py (or the codecs) changed and scenes/default.json was
# not written again. Usage: shipped_scene_test.sh RESTAURANT SOURCE_DIR
set -eu
command -v python3 >/dev/null || { echo "no python3"; exit 77; }
binary=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RESTAURANT=$binary python3 "$source/tools/make_default_scene.py" "$work/default.json" >/dev/null
if ! cmp -s "$work/default.json" "$source/scenes/default.json"; then
  echo "scenes/default.json is not what tools/make_default_scene.py writes: run it again"
  diff "$work/default.json" "$source/scenes/default.json" | head -20
  exit 1
fi
# Its baked navigation mesh is written beside it by the same step, and must be current too.
if ! cmp -s "$work/default.navmesh" "$source/scenes/default.navmesh"; then
  echo "scenes/default.navmesh is not what tools/make_default_scene.py writes: run it again"
  exit 1
fi
