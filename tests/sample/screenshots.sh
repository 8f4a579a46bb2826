#!/usr/bin/env bash
# Makes the screenshots of the sample game in docs/screenshots with the headless runner:
#   tests/sample/screenshots.sh [BUILD_DIR]   (default: build)
# 1. The pictures of the README, from the stored play-through. The moments are found from the
#    phase comments that plan_playthrough.py writes into tests/sample/playthrough.txt
#    ("# tick N: KIND SCENE").
# 2. docs/screenshots/moments/*.png and contact-sheet.png: the moments the second edition mended
#    (docs/screenshots/README.md names each), from the play-through and from short scripts that read
#    the dialogue slowly, attach a joystick or leave the title alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
game=$build/sample-game
out=$root/docs/screenshots
moments=$out/moments
mkdir -p "$out" "$moments"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
script=$here/playthrough.txt
# The tick at which the n-th phase of a kind and scene begins.
at() { awk -v k="$1" -v s="$2" -v n="${3:-1}" '$1=="#" && $2=="tick" && $4==k && $5==s { if (++c==n) { sub(":","",$3); print $3; exit } }' "$script"; }
shoot() {  # shoot GAME_DIR INPUT TICKS TICK:FILE...
  local dir=$1 input=$2 ticks=$3
  shift 3
  local args=()
  for s in "$@"; do args+=(--screenshot "$s"); done
  if [ -n "$input" ]; then args+=(--input "$input"); fi
  "$build/pendulum" --headless --data "$dir" --ticks "$ticks" "${args[@]}"
}

# 1. The README's pictures.
shoot "$game" "$script" 60000 \
  "60:$out/title.png" \
  "$(( $(at stage 1101) + 720 )):$out/stage1.png" \
  "$(( $(at event 1901) + 40 )):$out/event.png" \
  "$(( $(at stage 1102 2) + 900 )):$out/stage2.png" \
  "$(( $(at continue 9002) + 40 )):$out/continue.png" \
  "$(( $(at stage 1103) + 900 )):$out/stage3.png" \
  "$(( $(at stage 1201) + 900 )):$out/boss.png" \
  "$(( $(at fall 3201) + 500 )):$out/fall.png" \
  "$(( $(at ending 0) + 60 )):$out/ending.png"

# 2. The mended moments from the play-through: the opening banners of stage 1 and of the boss, the
#    continue box, the result box of stage 3, the boss's name, bar and time, the end of the fall.
shoot "$game" "$script" 60000 \
  "$(( $(at stage 1101) + 100 )):$moments/01-stage1-ready-and-title.png" \
  "$(( $(at stage 1101) + 220 )):$moments/02-stage1-countdown-and-title.png" \
  "$(( $(at stage 1201) + 100 )):$moments/08-boss-ready-and-warning.png" \
  "$(( $(at stage 1201) + 600 )):$moments/09-boss-name-bar-time.png" \
  "$(( $(at continue 9002) + 40 )):$moments/10-continue-box.png" \
  "$(( $(at other 1002) - 280 )):$moments/11-result-box.png" \
  "$(( $(at event 1992) - 20 )):$moments/12-after-the-last-fall-boss.png"

# The dialogue read slowly: stage 1's briefing (portraits above the window, the chaser named, the
# text cleared before the window leaves).
cat > "$tmp/briefing.txt" <<'EOF'
45 press Z
150 down DOWN
660 press Z
680 press Z
700 press Z
720 press Z
740 press Z
760 press Z
780 press Z
860 press Z
EOF
shoot "$game" "$tmp/briefing.txt" 900 \
  "650:$moments/03-shion-above-the-window.png" \
  "756:$moments/04-shion-alarmed-names-the-chaser.png" \
  "850:$moments/05-kanata-glad.png" \
  "866:$moments/06-window-leaves-without-text.png"

# The boss briefing (scene 1002) read slowly, in a copy of the game that starts there (its
# pictures are then fetched when first drawn, which the game reports on standard error).
cp -r "$game" "$tmp/boss"
printf '#rewritestartscene:1002;\r\n' >> "$tmp/boss/DataE/sbwpassign.txt"
printf '80 press Z\n100 press Z\n120 press Z\n' > "$tmp/bossbrief.txt"
shoot "$tmp/boss" "$tmp/bossbrief.txt" 200 "135:$moments/07-boss-hint-in-three-lines.png" 2>/dev/null

# The title with a joystick attached (four entries in the box) and its key configuration.
printf 'joysticks 1\n60 press DOWN\n100 press Z\n' > "$tmp/joy.txt"
shoot "$game" "$tmp/joy.txt" 200 "60:$moments/13-title-with-joystick.png" "190:$moments/14-key-config-hint.png"

# The lecture (its first card says that X fast-forwards), and the demonstration's caption.
printf '60 press DOWN\n100 press Z\n' > "$tmp/lecture.txt"
shoot "$game" "$tmp/lecture.txt" 300 "290:$moments/15-lecture.png"
shoot "$game" "" 1700 "1600:$moments/16-demo-caption.png"

python3 "$here/contact_sheet.py" "$out/contact-sheet.png" 4 "$moments"/*.png
ls -l "$out" "$moments"
