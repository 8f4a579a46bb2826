#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed pendulum from there, headless:
# on a small game given with --data, on the sample game it finds by itself in PREFIX/share (the
# bundled one when the build makes it, else the small game put there), and on a read-only game
# folder, whose replay must land in the player's folder under XDG_DATA_HOME.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
for tool in pendulum pendulum-eri pendulum-mio pendulum-map pendulum-check pendulum-docs pendulum-new; do
  [ -x "$prefix/bin/$tool" ] || fail "$tool is not installed in bin/"
  pages=("$prefix"/share/man/man[16]/"$tool".[16].gz)
  [ -f "${pages[0]}" ] || fail "$tool has no manual page"
  # The page is a formatted manual page that shows the program's own usage line.
  man -l "${pages[0]}" 2>&1 | grep -q "usage: $tool" || fail "the manual page of $tool does not show its usage"
done
for doc in data-language.md keywords.md reference.md tutorial.md README.md copyright changelog.gz; do
  [ -f "$prefix/share/doc/pendulum/$doc" ] || fail "$doc is not in share/doc/pendulum"
done
version=$("$prefix/bin/pendulum" --version)
[[ $version =~ ^pendulum\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "pendulum --version printed '$version'"

# A game that starts straight in stage 1101, which records 60 ticks into DataE\play.rpl.
game=$tmp/game
mkdir -p "$game/DataE" "$game/DataA"
printf '#rewritestartscene:1101;\r\n' >"$game/DataE/sbwpassign.txt"
printf '#savereplay:DataE\\play.rpl;\r\n#setreplaytime:60;\r\n' >"$game/DataA/01_StageSetting.txt"
export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home

run() {  # run LOG ARGS...: the installed pendulum, headless, 30 updates
  local log=$1
  shift
  "$prefix/bin/pendulum" --headless --ticks 30 --verbose "$@" >"$log" 2>&1 || { cat "$log"; fail "pendulum $* failed"; }
}

run "$tmp/given.log" --data "$game"
[ "$(stat -c %s "$game/DataE/play.rpl")" = 480 ] || fail "the replay was not written into the game folder"
rm "$game/DataE/play.rpl"
[ ! -e "$tmp/data" ] || fail "a writable game folder made the player's folder"

sample=$prefix/share/pendulum/sample-game
if [ -d "$sample" ]; then
  [ -f "$prefix/share/applications/pendulum.desktop" ] || fail "no desktop entry"
  [ -f "$prefix/share/pixmaps/pendulum.png" ] || fail "no icon"
  for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pendulum.png
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} icon in the icon theme"
  done
  "$prefix/bin/pendulum" --headless --ticks 600 --verbose >"$tmp/sample.log" 2>&1 || { cat "$tmp/sample.log"; fail "the sample game failed"; }
  grep -qF "game folder $sample" "$tmp/sample.log" || fail "the installed pendulum did not find its sample game"
else
  mkdir -p "$prefix/share/pendulum"
  cp -r "$game" "$sample"
  run "$tmp/sample.log"
  grep -qF "game folder $sample" "$tmp/sample.log" || fail "the installed pendulum did not look in share/pendulum/sample-game"
  rm -rf "$sample"
fi

# A read-only game folder, as a system-wide install is: the replay goes to the player's folder.
chmod -R a-w "$game"
run "$tmp/readonly.log" --data "$game"
replays=("$tmp"/data/pendulum/game-*/DataE/play.rpl)
[ -f "${replays[0]}" ] && [ "$(stat -c %s "${replays[0]}")" = 480 ] || { cat "$tmp/readonly.log"; fail "the replay is not in the player's folder"; }
[ ! -e "$game/DataE/play.rpl" ] || fail "the read-only game folder was written"
echo "install test: passed"
