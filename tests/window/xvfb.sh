# Sourced by the window tests: a work folder, Xvfb on a display it picks itself (so two tests,
# or another X server, never collide), and a clean-up that stops the game and Xvfb. Skips the
# test (exit 77) where Xvfb or xdotool is missing.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }

work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
game=""
cleanup() {
  local code=$?
  # A failing step (xdotool ends the script on a vanished window) shows what the game said.
  if [ "$code" != 0 ] && [ -s "$work/game.log" ]; then
    echo "exit $code; the game's output:"
    tail -n 30 "$work/game.log"
    if [ -n "$game" ] && ! kill -0 "$game" 2>/dev/null; then
      local ended=0
      wait "$game" || ended=$?
      echo "(the game had already ended, exit $ended)"
    fi
  fi
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
# The window shows before the scene has loaded; input counts from the first frame, which the game
# announces in its log (a busy machine can take seconds to get there).
wait_first_frame() {
  for _ in $(seq 300); do grep -q "playing in a window" "$1" && break; sleep 0.1; done
  sleep 0.5
}
# The game's window once its first frame is up (the window SDL shows first may be replaced while
# its GL context is made): prints its id, focused.
game_window() {
  wait_first_frame "$1"
  local id=""
  for _ in $(seq 50); do
    id="$(xdotool search --onlyvisible --name '^Restaurant$' 2>/dev/null | tail -n 1 || true)"
    [ -n "$id" ] && xdotool getwindowgeometry "$id" >/dev/null 2>&1 && break
    id=""
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no game window" >&2; return 1; }
  xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
  echo "$id"
}
