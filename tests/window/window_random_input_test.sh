#!/usr/bin/env bash
# Random live input on a real window under Xvfb for a bounded time (RESTAURANT_RANDOM_SECONDS,
# default 60; seeded by RESTAURANT_RANDOM_SEED): drags, taps anywhere and on the HUD's buttons,
# keys (M, P and R among them, without --dev-keys), the window unmapped and mapped again (focus
# lost and regained, minimised and restored) and resized. The game must live through it and end
# cleanly on SIGTERM. Under the sanitizers a memory fault ends the game and fails the test.
# Skipped (exit 77) when Xvfb or xdotool is missing.
set -euo pipefail
binary="$1"
seconds="${RESTAURANT_RANDOM_SECONDS:-60}"
RANDOM="${RESTAURANT_RANDOM_SEED:-1}"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
echo "random input for $seconds s, seed ${RESTAURANT_RANDOM_SEED:-1}"

SDL_AUDIODRIVER=none "$binary" --save "$work/progress.db" --screen 300x500 >"$work/game.log" 2>&1 &
game=$!
wid="$(game_window "$work/game.log")"
w=300 h=500
buttons=("24 24" "276 24" "150 250" "150 400" "200 120" "100 120" "260 100" "150 470")
keys=(m p r s f a w space Escape Return 1)
alive() { kill -0 "$game" 2>/dev/null; }
end=$((SECONDS + seconds))
steps=0
while [ "$SECONDS" -lt "$end" ] && alive; do
  steps=$((steps + 1))
  x=$((RANDOM % w)) y=$((RANDOM % h))
  case $((RANDOM % 10)) in
    0|1|2)  # a drag
      xdotool mousemove --window "$wid" "$x" "$y" mousedown 1 2>/dev/null || true
      for _ in 1 2 3 4; do
        xdotool mousemove --window "$wid" $((RANDOM % w)) $((RANDOM % h)) 2>/dev/null || true
        sleep 0.05
      done
      xdotool mouseup 1 2>/dev/null || true ;;
    3|4) xdotool mousemove --window "$wid" "$x" "$y" click 1 2>/dev/null || true ;;
    5) read -r bx by <<<"${buttons[$((RANDOM % ${#buttons[@]}))]}"
       xdotool mousemove --window "$wid" "$((bx * w / 300))" "$((by * h / 500))" click 1 2>/dev/null || true ;;
    6) xdotool key --window "$wid" "${keys[$((RANDOM % ${#keys[@]}))]}" 2>/dev/null || true ;;
    7) xdotool windowunmap "$wid" 2>/dev/null || true  # hidden: focus lost, as when minimised
       sleep 0.$((RANDOM % 5))
       xdotool windowmap "$wid" 2>/dev/null || true
       xdotool windowfocus "$wid" 2>/dev/null || true ;;
    8) w=$((160 + RANDOM % 500)) h=$((200 + RANDOM % 700))
       xdotool windowsize "$wid" "$w" "$h" 2>/dev/null || true ;;
    9) sleep 0.2 ;;
  esac
done
alive || { echo "the game ended by itself after $steps steps"; exit 1; }
kill -TERM "$game"
code=0
wait "$game" || code=$?
game=""
[ "$code" = 0 ] || { echo "the game exited $code after $steps steps"; tail -n 40 "$work/game.log"; exit 1; }
if grep -Eq "ERROR: AddressSanitizer|runtime error|corrupted|double free" "$work/game.log"; then
  echo "a memory fault after $steps steps:"; tail -n 60 "$work/game.log"; exit 1
fi
echo "window random input test passed: $steps steps"
