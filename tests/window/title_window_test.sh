#!/usr/bin/env bash
# The windowed game under Xvfb, played with xdotool: the window shows the title's background and
# its two cursors beside entry 0; Down moves them beside the next enabled entry (3); Down again
# moves them to the last entry (4), and Z released there closes the window and ends the process
# with exit status 0. The screen is read from the file Xvfb keeps it in (-fbdir).
# Usage: title_window_test.sh PATH/TO/pendulum PATH/TO/title_window_tool
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
pendulum=$1
tool=$2
for p in Xvfb xdotool; do
  if ! command -v "$p" >/dev/null 2>&1; then
    echo "SKIP: $p is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

caption="クロム ペンデュラム"
background=2050A0  # the colours of the tool's fixture pictures
cursor=FFE000

dir=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$dir/game.log" ]; then
    echo "--- pendulum's output:" >&2
    cat "$dir/game.log" >&2
  fi
  exit 1
}

"$tool" game "$dir/game" || fail "cannot write the fixture game"
mkdir "$dir/fb"

# Xvfb picks a free display number itself (-displayfd) and writes it once it accepts connections,
# so runs side by side never share a server.
: >"$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -fbdir "$dir/fb" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
  n=$(tr -dc 0-9 <"$dir/display")
  if [ -n "$n" ] && [ "$(wc -l <"$dir/display")" -ge 1 ]; then  # the line is whole
    display=":$n"
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { cat "$dir/xvfb.log" >&2; fail "Xvfb did not start within 10 s"; }
export DISPLAY=$display
screen="$dir/fb/Xvfb_screen0"

SDL_AUDIODRIVER=dummy "$pendulum" --data "$dir/game" --scale 1 >"$dir/game.log" 2>&1 &
game_pid=$!

# xdotool's name pattern does not match this Japanese caption, so the window is found by its class
# (the executable's name) and its caption compared afterwards.
wid=$(timeout 20 xdotool search --sync --class pendulum 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window named '$caption' within 20 s"
name=$(xdotool getwindowname "$wid")
[ "$name" = "$caption" ] || fail "the window is named '$name', not '$caption'"
geometry=$(xdotool getwindowgeometry --shell "$wid") || fail "no geometry for window $wid"
eval "$geometry"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "the window is ${WIDTH}x$HEIGHT, not 640x480 at scale 1"

# count X Y W H COLOUR: pixels of COLOUR in the box at (X, Y) of the window.
count() { "$tool" count "$screen" $((X + $1)) $((Y + $2)) "$3" "$4" "$5"; }
# cursors_at Y: both 16 x 16 cursors are whole at entry height Y (left at x 170, right at 460,
# where the title puts them once input is enabled) and nowhere else on the background.
cursors_at() {
  [ "$(count 162 $(($1 - 8)) 16 16 $cursor)" = 256 ] && [ "$(count 452 $(($1 - 8)) 16 16 $cursor)" = 256 ] &&
    [ "$(count 0 0 640 480 $cursor)" = 512 ] && [ "$(count 0 0 640 480 $background)" = $((640 * 480 - 512)) ]
}
# within SECONDS CONDITION...: polls CONDITION every 0.1 s for at most SECONDS.
within() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "pendulum ended early while waiting for: $*"
    sleep 0.1
  done
  return 1
}
# hold KEY: a real key press and release through XTEST, the key held for 0.2 s (several ticks).
hold() {
  xdotool keydown "$1" && sleep 0.2 && xdotool keyup "$1" || fail "xdotool cannot press $1"
}

within 10 cursors_at 350 || fail "the title is not shown with its cursors beside entry 0 (y 350)"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" || fail "cannot focus window $wid"
xdotool mousemove --window "$wid" 320 100 || fail "cannot move the pointer into the window"

hold Down
within 5 cursors_at 380 || fail "Down did not move the cursors from entry 0 to entry 3 (y 380)"
hold Down
within 5 cursors_at 410 || fail "Down did not move the cursors from entry 3 to entry 4 (y 410)"
hold z

# The last entry fades for 100 ticks (under 2 s) and ends the game.
for _ in $(seq 150); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "pendulum still runs 15 s after Z on the last entry"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" = 0 ] || fail "pendulum exited with status $status, not 0"
left=$(xdotool search --class pendulum 2>/dev/null)
[ -z "$left" ] || fail "the window '$caption' is still there after pendulum ended: $left"
echo "title window under Xvfb: title shown, Down moved the cursor twice, Z on the last entry exited with 0"
exit 0
