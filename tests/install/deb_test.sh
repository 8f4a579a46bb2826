#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its control data, unpacks it into a temporary root
# and runs the packaged pendulum --version.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "deb test: $*" >&2; exit 1; }

(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack failed"; }
debs=("$tmp"/out/pendulum_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { cat "$tmp/cpack.log"; fail "no .deb made"; }
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: pendulum$' <<<"$info" || fail "not the pendulum package: $info"
grep -q '^ Depends:.*libsdl2' <<<"$info" || fail "the package does not depend on SDL2: $info"
grep -q '^ Depends:.*fonts-ipafont-gothic' <<<"$info" || fail "the package does not depend on the font: $info"
dpkg-deb --contents "$deb" >"$tmp/contents"
grep -q " ./usr/bin/pendulum$" "$tmp/contents" || fail "no /usr/bin/pendulum in the package"
dpkg -x "$deb" "$tmp/root"
version=$("$tmp/root/usr/bin/pendulum" --version)
[[ $version =~ ^pendulum\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "pendulum --version printed '$version'"
echo "deb test: $(basename "$deb") passed"
