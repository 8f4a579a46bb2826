#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   scripts/setup.sh play   what building and playing the game needs (./run.sh)
#   scripts/setup.sh        everything: also the tests' compilers and tools (./test.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-dejavu-core
  libsndfile1-dev libcairo2-dev  # the sample game's art and sound makers
  libgtest-dev libgmock-dev libbenchmark-dev  # small; the build configures its tests even when it skips them
)
if [ "${1:-all}" != play ]; then
  packages+=(
    clang libclang-rt-dev  # the fuzz targets
    xvfb xdotool           # the windowed tests
    dpkg-dev file lintian  # the Debian package (cpack): dpkg-shlibdeps, dpkg-deb; and its check
    man-db                 # the manual pages' check
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
