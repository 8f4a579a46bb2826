#!/usr/bin/env bash
# Makes the screenshots of the sample game in docs/screenshots from the stored play-through:
#   tests/sample/screenshots.sh [BUILD_DIR]   (default: build)
# The moments are found from the phase comments that plan_playthrough.py writes into
# tests/sample/playthrough.txt ("# tick N: KIND SCENE").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/docs/screenshots
mkdir -p "$out"
script=$here/playthrough.txt
# The tick at which the n-th phase of a kind and scene begins.
at() { awk -v k="$1" -v s="$2" -v n="${3:-1}" '$1=="#" && $2=="tick" && $4==k && $5==s { if (++c==n) { sub(":","",$3); print $3; exit } }' "$script"; }
shots=(
  "60:title.png"
  "$(( $(at stage 1101) + 720 )):stage1.png"
  "$(( $(at event 1901) + 40 )):event.png"
  "$(( $(at stage 1102 2) + 900 )):stage2.png"
  "$(( $(at continue 9002) + 40 )):continue.png"
  "$(( $(at stage 1201) + 900 )):boss.png"
  "$(( $(at fall 3201) + 500 )):fall.png"
  "$(( $(at ending 0) + 60 )):ending.png"
)
args=()
for s in "${shots[@]}"; do args+=(--screenshot "${s%%:*}:$out/${s#*:}"); done
"$build/pendulum" --headless --data "$build/sample-game" --ticks 60000 --input "$script" "${args[@]}"
ls -l "$out"
