#!/usr/bin/env bash
# Soak run: the sample game left alone at its title, which falls into the demonstration and back
# again and again, headless for 100,000 updates; reports the resident memory (VmRSS, read from
# /proc while the run goes on) at 10,000 and at 100,000 updates, and the peak. The memory must not
# grow between the two.
#   bench/soak/soak.sh [BUILD_FOLDER] [UPDATES]        (defaults: build, 100000)
# The run is niced; one update of the headless runner is one 16 ms tick of the game.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
updates=${2:-100000}
exe=$build/pendulum
[ -x "$exe" ] || { echo "soak: build $exe first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game's own folder is copied so that nothing the run writes lands in the build tree.
cp -r "$build/sample-game" "$work/game"

# One screenshot at each measuring point: the runner writes it after drawing that update, and
# the file appearing tells this script when to read the memory of the still running process.
marks=(10000 "$updates")
args=()
for m in "${marks[@]}"; do args+=(--screenshot "$m:$work/at$m.png"); done
start=$(date +%s)
nice -n 19 "$exe" --headless --data "$work/game" --ticks "$((updates + 2000))" "${args[@]}" \
  >"$work/out.log" 2>&1 &
pid=$!
declare -A rss
for m in "${marks[@]}"; do
  while [ ! -e "$work/at$m.png" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  rss[$m]=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
done
peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
wait "$pid"
end=$(date +%s)
printf 'soak: %d updates in %d s\n' "$updates" "$((end - start))"
for m in "${marks[@]}"; do printf 'soak: resident memory at %6d updates: %s kB\n' "$m" "${rss[$m]}"; done
printf 'soak: peak resident memory: %s kB\n' "$peak"
