#!/usr/bin/env bash
# Set-up, build, and run the game. Extra arguments go to pendulum (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (DISPLAY is not set); run without a window with: ./run.sh --headless --ticks 600" >&2
  exit 1
fi
exec build/pendulum "$@"
