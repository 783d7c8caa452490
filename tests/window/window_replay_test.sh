#!/usr/bin/env bash
# A window run driven by real X input (Xvfb, xdotool) is recorded with --record; the recording,
# played headless, must give the live run's state dump byte for byte: the replay carries the
# event times the game applied and the frame times the window stepped. Skipped (exit 77) when
# Xvfb or xdotool is missing.
set -euo pipefail
binary="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Silent like the headless replay: a sound card's own clock would decide when a sound ends.
# The run lasts until the input is done (SIGTERM ends it at a frame's end, saved and dumped), so a
# slow machine cannot close the window under xdotool; --seconds only bounds a stuck run. Both runs
# read the same calendar clock (--now), which a recording does not hold.
now=1800000000
SDL_AUDIODRIVER=none "$binary" --save "$work/live.db" --seconds 120 --screen 405x720 --now $now --record "$work/run.replay" \
  --state-out "$work/live.json" >"$work/game.log" 2>&1 &
game=$!
wid="$(game_window "$work/game.log")"

# A drag that walks the player, a quick tap, the shop opened and closed, a second drag.
xdotool mousemove --window "$wid" 200 560 mousedown 1
for y in 540 520 500 480 470; do xdotool mousemove --window "$wid" 200 "$y"; sleep 0.03; done
sleep 1
xdotool mouseup 1
xdotool mousemove --window "$wid" 300 300 click 1
xdotool mousemove --window "$wid" 42 42 click 1
sleep 0.5
xdotool mousemove --window "$wid" 360 163 click 1
sleep 0.3
xdotool mousemove --window "$wid" 150 600 mousedown 1
for x in 170 190 210 230; do xdotool mousemove --window "$wid" "$x" 560; sleep 0.02; done
sleep 0.7
xdotool mouseup 1
sleep 0.5
kill -TERM "$game"

wait "$game" || { echo "the game failed"; cat "$work/game.log"; exit 1; }
game=""
grep -q " frame " "$work/run.replay" || { echo "no frame lines were recorded"; exit 1; }

"$binary" --headless --save "$work/replayed.db" --now $now --input "$work/run.replay" --state-out "$work/replayed.json" \
  || { echo "the replay failed"; exit 1; }
if ! cmp -s "$work/live.json" "$work/replayed.json"; then
  echo "the replay's state differs from the live run's:"
  diff <(python3 -m json.tool "$work/live.json") <(python3 -m json.tool "$work/replayed.json") | head -40
  exit 1
fi
# The replay recorded again is the same recording.
"$binary" --headless --save :memory: --input "$work/run.replay" --record "$work/again.replay" >/dev/null
cmp -s "$work/run.replay" "$work/again.replay" || { echo "recording the replay changed it"; diff "$work/run.replay" "$work/again.replay" | head; exit 1; }
echo "window replay test passed"
