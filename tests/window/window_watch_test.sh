#!/usr/bin/env bash
# A window run with --watch loads its edited scene in place, and a broken edit leaves the running
# scene with the fault said; stopped, its state dump holds the edit. Skipped (exit 77) when Xvfb
# or xdotool is missing.
set -euo pipefail
binary="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/xvfb.sh"

scene="$work/scene.json"
cp "$here/../app/fixtures/watch.json" "$scene"
SDL_AUDIODRIVER=none "$binary" --watch --scene "$scene" --save :memory: --screen 300x500 \
  --state-out "$work/state.json" >"$work/game.log" 2>&1 &
game=$!
wait_first_frame "$work/game.log"

# Waits (60 s at most: the machine may be busy) for the game to say $1.
wait_said() {
  for _ in $(seq 600); do grep -q "$1" "$work/game.log" && return 0; sleep 0.1; done
  echo "the game never said: $1"
  exit 1
}
sed -i 's/"text": "Open"/"text": "Closed"/' "$scene"
wait_said "changed: reloaded"
sed -i 's/"text": "Closed"/"text": "Closed"x/' "$scene"
wait_said "changed but does not load; the running scene goes on: $scene: line "
kill -TERM "$game"
code=0
wait "$game" || code=$?
game=""
[ "$code" = 0 ] || { echo "the game exited $code"; cat "$work/game.log"; exit 1; }
grep -q '"text": "Closed"' "$work/state.json" || { echo "the dump does not hold the edited sign"; exit 1; }
echo "window watch test passed"
