#!/usr/bin/env bash
# Set-up, build, and run the game. Extra arguments go to pendulum (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh play
# Only what playing needs: the engine, and the sample game with the tools it is made with.
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- pendulum sample_game
# Only a windowed run needs a display; --help, --version and --headless runs do not.
needs_display=1
for a in "$@"; do
  case "$a" in
    --headless | --help | -h | --version) needs_display=0 ;;
  esac
done
if [ $needs_display -eq 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found (DISPLAY is not set); run without a window with: ./run.sh --headless --ticks 600" >&2
  exit 1
fi
exec build/pendulum "$@"
