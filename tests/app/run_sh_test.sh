#!/usr/bin/env bash
# run.sh without a display: which arguments reach pendulum and which are refused. Runs a copy of
# run.sh beside stand-ins for the set-up, the build and pendulum (which prints its arguments).
# Usage: run_sh_test.sh PATH/TO/run.sh
set -euo pipefail
run_sh=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/scripts" "$dir/build"
cp "$run_sh" "$dir/run.sh"
# The set-up and build stand-ins note what they were asked for.
printf '#!/bin/sh\necho "$*" >"%s/setup.args"\n' "$dir" >"$dir/scripts/setup.sh"
printf '#!/bin/sh\necho "$*" >"%s/build.args"\n' "$dir" >"$dir/scripts/build.sh"
printf '#!/bin/sh\necho "pendulum${*:+ $*}"\n' >"$dir/build/pendulum"
chmod +x "$dir/run.sh" "$dir/scripts/setup.sh" "$dir/scripts/build.sh" "$dir/build/pendulum"

failures=0
# expect DISPLAY STATUS OUTPUT ARGS...: run.sh with DISPLAY set to DISPLAY (empty: none) exits
# with STATUS and prints OUTPUT on standard output.
expect() {
  local display=$1 status=$2 output=$3
  shift 3
  local got rc=0
  if [ -n "$display" ]; then
    got=$(env -u WAYLAND_DISPLAY DISPLAY="$display" "$dir/run.sh" "$@" 2>/dev/null) || rc=$?
  else
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run.sh" "$@" 2>/dev/null) || rc=$?
  fi
  if [ "$rc" != "$status" ] || [ "$got" != "$output" ]; then
    echo "FAIL: DISPLAY='$display' run.sh $*: status $rc (expected $status), output '$got' (expected '$output')" >&2
    failures=$((failures + 1))
  fi
}

expect "" 0 "pendulum --help" --help
expect "" 0 "pendulum -h" -h
expect "" 0 "pendulum --version" --version
expect "" 0 "pendulum --headless --ticks 5" --headless --ticks 5
expect "" 0 "pendulum --data game --help" --data game --help
expect "" 1 ""
expect "" 1 "" --data game --scale 2
expect ":0" 0 "pendulum --data game" --data game
expect ":0" 0 "pendulum"

why=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dir/run.sh" 2>&1 >/dev/null) || true
if [[ "$why" != *"no display found"*"--headless"* ]]; then
  echo "FAIL: run.sh without a display does not say why it stops" >&2
  failures=$((failures + 1))
fi
# Playing needs only the engine and the sample game: run.sh asks for nothing more.
if [ "$(cat "$dir/setup.args")" != play ]; then
  echo "FAIL: run.sh set up '$(cat "$dir/setup.args")', expected only what playing needs ('play')" >&2
  failures=$((failures + 1))
fi
if [[ "$(cat "$dir/build.args")" != *" -- pendulum sample_game" ]]; then
  echo "FAIL: run.sh built '$(cat "$dir/build.args")', expected only the targets pendulum and sample_game" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "run.sh: all cases pass"
exit "$failures"
