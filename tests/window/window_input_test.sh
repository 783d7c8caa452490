#!/usr/bin/env bash
# A real window under Xvfb driven by real X input events (xdotool): a drag walks the player,
# the shop button opens the shop, a skin button chooses a skin, the sound button mutes. The
# outcome is read back from --state-out. Skipped (exit 77) when Xvfb or xdotool is missing.
set -euo pipefail
binary="$1"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# A 405x720 window shows the 720x1280 phone HUD at 0.5625 scale.
"$binary" --save "$work/progress.db" --seconds 300 --state-out "$work/state.json" --screen 405x720 \
  >"$work/game.log" 2>&1 &
game=$!
wid="$(game_window "$work/game.log")"

# Drag from the lower middle upward: the player walks toward the counter.
xdotool mousemove --window "$wid" 200 560
xdotool mousedown 1
for y in 540 520 500 480 470; do xdotool mousemove --window "$wid" 200 "$y"; sleep 0.05; done
sleep 1.2
xdotool mouseup 1
sleep 0.5

# Shop button (top left), the third skin, then close the shop.
xdotool mousemove --window "$wid" 42 42 click 1
sleep 0.6
xdotool mousemove --window "$wid" 246 270 click 1
sleep 0.4
xdotool mousemove --window "$wid" 360 163 click 1
sleep 0.4
# Sound button (top right).
xdotool mousemove --window "$wid" 363 42 click 1
sleep 0.3

# Without --dev-keys a player's stray keys do nothing: M adds no money, P does not wipe the
# skin and sound just saved, R does not reload (which would put the player back at its start).
for key in m p r; do xdotool key --window "$wid" "$key"; sleep 0.2; done

# The script, not the game's clock, ends the run: a loaded machine may run the steps slowly.
sleep 0.3
kill -TERM "$game"
wait "$game" || { echo "the game failed"; cat "$work/game.log"; exit 1; }
game=""
grep -q "playing in a window" "$work/game.log" || { echo "did not say it runs in a window"; cat "$work/game.log"; exit 1; }
# The sound library's complaints without a sound card go to the debug log, not the terminal.
if grep -q "ALSA lib" "$work/game.log"; then echo "the sound library spoke on the terminal"; cat "$work/game.log"; exit 1; fi

python3 - "$work/state.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))
objects = {o["path"]: o for o in state["objects"]}
store = state["store"]
player = objects["Player"]
errors = []
if player["position"][2] < 3.5:
    errors.append("the drag did not walk the player forward, or R reloaded: %r" % player["position"])
if store.get("selectedSkin") != 2:
    errors.append("skin 2 was not chosen, or P wiped it: %r" % store)
if "soundOff" not in store:
    errors.append("the sound button did not mute: %r" % store)
if store.get("money", 0) >= 50000:
    errors.append("M added money without --dev-keys: %r" % store)
if "tutorialDone" not in store:
    errors.append("the first touch did not dismiss the hint")
if objects["Services/Shop"]["components"]["ShopManager"]["shopScreen"] is None:
    errors.append("shop screen missing")
if objects["HUD/ShopScreen"]["active"]:
    errors.append("the shop did not close")
if errors:
    print("\n".join(errors))
    sys.exit(1)
print("window input test passed")
PY
