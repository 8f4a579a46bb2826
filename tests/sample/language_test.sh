#!/usr/bin/env bash
# The sample game in English: the first briefing's message window, headless, with --language en,
# with --patch of the English folder, and in the game's own Japanese. The English run reads the
# briefing's script from Lang/en and shows it: its frame differs from the Japanese one, and the
# same frame comes from laying the folder over the game with --patch.
# Usage: language_test.sh PENDULUM SAMPLE_GAME_DIR
set -euo pipefail
pendulum=$1
game=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "language test: $*" >&2; exit 1; }

# Into stage 1, where the first briefing opens; its first message is up at update 650.
printf '45 press Z\n150 down DOWN\n' >"$tmp/input.txt"
shot() {  # shot NAME ARGS...
  local name=$1
  shift
  "$pendulum" --headless --data "$game" --ticks 651 --input "$tmp/input.txt" \
    --screenshot "650:$tmp/$name.png" --verbose "$@" >"$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log"; fail "$name run failed"; }
}
shot ja
shot en --language en
shot patch --patch "$game/Lang/en"

grep -q 'DataC[/\\]01_Script.txt.*layer language en' "$tmp/en.log" ||
  grep -qi 'lang/en/datac/01_script.txt.*layer language en' "$tmp/en.log" ||
  { grep -i script "$tmp/en.log" | head; fail "the English run did not read the briefing from Lang/en"; }
if grep -q ', layer ' "$tmp/ja.log"; then fail "the Japanese run read a file from a layer"; fi
cmp -s "$tmp/ja.png" "$tmp/en.png" && fail "the English briefing looks like the Japanese one"
cmp -s "$tmp/en.png" "$tmp/patch.png" || fail "--patch of the English folder shows another frame than --language en"
echo "language test: passed"
