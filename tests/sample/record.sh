#!/usr/bin/env bash
# Makes the stored data of the sample game's end-to-end tests and its demonstration again, from a
# built tree: tests/sample/record.sh [--plan] [BUILD_DIR]   (default: build)
#   1. sample/game/DataE/Demo.rpl: stage 1 played with tests/sample/demo_input.txt, recorded by the
#      stage itself (savereplay) in a copy of the game whose first scene is the stage;
#   2. with --plan: tests/sample/playthrough.txt, the input script of the whole play-through
#      (plan_playthrough.py; needed when the game plays differently, takes some minutes);
#   3. tests/sample/replays/*.rpl and *.digest: the replay of every stage the play-through starts
#      (pendulum --record) and the digest of the trace each one gives.
# After step 1 the game is built again, so that steps 2 and 3 see the new demonstration.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
plan=0
if [ "${1:-}" = --plan ]; then plan=1; shift; fi
build=$(cd "${1:-$root/build}" && pwd)
game=$build/sample-game
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1. The demonstration's replay.
cp -r "$game" "$tmp/game"
sed -e 's/#loadreplay:/#savereplay:/' "$root/sample/game/DataE/Demonstration.txt" \
  | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 > "$tmp/game/DataA/01_StageSetting.txt"
printf '#rewritestartscene:1101;\r\n' >> "$tmp/game/DataE/sbwpassign.txt"
"$build/pendulum" --headless --data "$tmp/game" --ticks 1700 --input "$here/demo_input.txt" 2>/dev/null
cp "$tmp/game/DataE/Demo.rpl" "$root/sample/game/DataE/Demo.rpl"
cmake --build "$build" --target sample_game

# 2. The play-through.
if [ $plan -eq 1 ]; then python3 "$here/plan_playthrough.py" "$build" "$here/playthrough.txt"; fi

# 3. The stage replays and their digests.
rm -rf "$here/replays" && mkdir -p "$here/replays"
"$build/pendulum" --headless --data "$game" --ticks 60000 --input "$here/playthrough.txt" --record "$here/replays" 2>/dev/null
for r in "$here"/replays/*.rpl; do
  ticks=$(( $(stat -c %s "$r") / 8 ))
  "$build/pendulum" --headless --data "$game" --ticks "$ticks" --input "$r" --trace "$tmp/trace.jsonl" 2>/dev/null
  python3 - "$tmp/trace.jsonl" "${r%.rpl}.digest" <<'PY'
import re, sys
# The digests leave out the "stack" key (the live scene numbers).
lines = [re.sub(rb',"stack":\[[^\]]*\]', b'', l) for l in open(sys.argv[1], 'rb').read().split(b'\n')]
if lines and lines[-1] == b'':
    lines.pop()
out = []
for i in range(0, len(lines), 60):
    h = 1469598103934665603
    for l in lines[i:i + 60]:
        for c in l + b'\n':
            h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    out.append('%016x' % h)
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
PY
done
echo "record.sh: $(ls "$here"/replays/*.rpl | wc -l) stage replays"
