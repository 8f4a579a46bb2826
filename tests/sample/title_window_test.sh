#!/usr/bin/env bash
# The sample game as a player starts it: pendulum with no --data (it finds build/sample-game beside
# itself) in a window under Xvfb. Within LIMIT seconds of start-up the window shows the title with
# its menu (light text in the menu box and in the logo), the title music is playing (SDL's disk
# audio driver writes the mix to a file), and standard error holds no dialog line.
# Usage: title_window_test.sh PATH/TO/pendulum PATH/TO/title_window_tool LIMIT
# Exits 77 (skipped) when Xvfb is missing.
set -uo pipefail
pendulum=$1
tool=$2
limit=$3
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed (scripts/setup.sh installs it)"; exit 77; }

dir=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  for p in "$game_pid" "$xvfb_pid"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null
      wait "$p" 2>/dev/null
    fi
  done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$dir/game.log" ] && { echo "--- pendulum's output:" >&2; cat "$dir/game.log" >&2; }
  exit 1
}

mkdir "$dir/fb"
: >"$dir/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -fbdir "$dir/fb" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
  n=$(tr -dc 0-9 <"$dir/display")
  if [ -n "$n" ] && [ "$(wc -l <"$dir/display")" -ge 1 ]; then
    display=":$n"
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { cat "$dir/xvfb.log" >&2; fail "Xvfb did not start within 10 s"; }
export DISPLAY=$display
screen="$dir/fb/Xvfb_screen0"

# A 640 x 480 screen: the window at scale 1 fills it, whatever the window manager (there is none).
start=$(date +%s%N)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$pendulum" --scale 1 >"$dir/game.log" 2>&1 &
game_pid=$!

# The menu box (the entries' text) and the logo, light pixels as the headless title shows them:
# about 840 and 4,800.
title_shown() {
  local menu logo
  menu=$("$tool" count "$screen" 180 330 280 110 light) || return 1
  logo=$("$tool" count "$screen" 40 60 560 100 light) || return 1
  [ "$menu" -ge 400 ] && [ "$logo" -ge 2000 ]
}
shown=""
while :; do
  kill -0 "$game_pid" 2>/dev/null || fail "pendulum ended before the title was shown"
  if title_shown; then
    shown=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  [ $(( ($(date +%s%N) - start) / 1000000 )) -gt $((limit * 1000)) ] && break
  sleep 0.05
done
[ -n "$shown" ] || fail "no title with its menu within $limit s of start-up"

# The title music: the mix written after the title is shown is mostly sound.
from=$(stat -c %s "$dir/audio.raw" 2>/dev/null || echo 0)
sleep 1.5
read -r loud total < <("$tool" loud "$dir/audio.raw" "$from")
[ "${total:-0}" -gt 44100 ] || fail "under half a second of sound written in 1.5 s ($total samples)"
[ $((loud * 2)) -gt "$total" ] || fail "the mix is mostly silent ($loud of $total samples above 200): no title music"
grep -v "SDL disk i/o audio driver\|Writing to file" "$dir/game.log" | grep -q . &&
  fail "pendulum wrote to standard error (a dialog?)"
echo "sample title window: shown after $shown ms with its menu; $loud of $total samples of music above 200"
exit 0
