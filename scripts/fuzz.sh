#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder for a few seconds on its seed corpus:
# scripts/fuzz.sh BUILD_FOLDER SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
# Undefined behaviour ends a run like a crash, so that it is found and kept as a crash input.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
dir=$1; secs=$2
shopt -s nullglob
found=0
for target in "$dir"/fuzz/*/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "fuzz: $name for ${secs}s" >&2
  "$target" -max_total_time="$secs" -print_final_stats=0 -artifact_prefix="$work.art-" "$work" 2>"$work.log" || { tail -50 "$work.log" >&2; exit 1; }
  rm -rf "$work" "$work.log"
  found=1
done
[ $found -eq 1 ] || echo "fuzz: no targets built" >&2
