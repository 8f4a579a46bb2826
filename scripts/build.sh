#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh FOLDER [cmake options...] [-- TARGET...]
# Without targets it builds everything; the options are used when the folder is first configured.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    targets=("$@")
    break
  fi
  options+=("$1")
  shift
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
fi
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$dir"
else
  cmake --build "$dir" --target "${targets[@]}"
fi
