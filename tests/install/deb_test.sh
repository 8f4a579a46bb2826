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
for f in usr/games/pendulum usr/bin/pendulum-eri usr/bin/pendulum-mio usr/bin/pendulum-map \
         usr/bin/pendulum-check usr/bin/pendulum-docs usr/bin/pendulum-new usr/share/man/man6/pendulum.6.gz \
         usr/share/man/man1/pendulum-check.1.gz usr/share/doc/pendulum/tutorial.md \
         usr/share/doc/pendulum/data-language.md usr/share/doc/pendulum/copyright \
         usr/share/icons/hicolor/48x48/apps/pendulum.png; do
  grep -q " ./$f$" "$tmp/contents" || fail "no /$f in the package"
done
dpkg -x "$deb" "$tmp/root"
version=$("$tmp/root/usr/games/pendulum" --version)
[[ $version =~ ^pendulum\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "pendulum --version printed '$version'"
# Debian's own package check. The default maintainer address is a placeholder that whoever
# publishes the package replaces (-DPENDULUM_PACKAGER), so lintian's complaint about it is left out.
if command -v lintian >/dev/null 2>&1; then
  lintian --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog --fail-on error,warning \
    --allow-root "$deb" >"$tmp/lintian.log" 2>&1 || {
    cat "$tmp/lintian.log"
    fail "lintian reports problems"
  }
fi
echo "deb test: $(basename "$deb") passed"
