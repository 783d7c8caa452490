#!/usr/bin/env bash
# A window run stopped from outside (SIGTERM, then SIGINT) still writes its --screenshot of the
# last frame and its save, and exits 0; its log ends with the frame rate it showed. Skipped
# (exit 77) when Xvfb or xdotool is missing.
set -euo pipefail
binary="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

for signal in TERM INT; do
  rm -f "$work/last.png" "$work/debug.log"
  SDL_AUDIODRIVER=none "$binary" --save "$work/progress.db" --screen 300x500 --screenshot "$work/last.png" \
    --log "$work/debug.log" \
    >"$work/game.log" 2>&1 &
  game=$!
  game_window "$work/game.log" >/dev/null
  kill "-$signal" "$game"
  code=0
  wait "$game" || code=$?
  game=""
  [ "$code" = 0 ] || { echo "SIG$signal: the game exited $code"; cat "$work/game.log"; exit 1; }
  [ -s "$work/last.png" ] || { echo "SIG$signal: no screenshot of the last frame"; cat "$work/game.log"; exit 1; }
  [ "$(head -c 4 "$work/last.png" | tail -c 3)" = PNG ] || { echo "SIG$signal: the screenshot is not a PNG"; exit 1; }
  grep -Eq 'window: [0-9]+ frames shown in [0-9.]+ s after the first: [0-9.]+ fps' "$work/debug.log" ||
    { echo "SIG$signal: no frame rate in the log"; tail -n 5 "$work/debug.log"; exit 1; }
done
echo "window stop test passed"
