#!/usr/bin/env bash
# Set-up, build, and run every test: the normal build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=$(nproc)

echo "== build" >&2
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== sanitizers (address, undefined)" >&2
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPENDULUM_SANITIZE=ON -DPENDULUM_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

echo "== fuzz" >&2
scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DPENDULUM_FUZZ=ON -DPENDULUM_TESTS=OFF -DPENDULUM_BENCH=OFF
scripts/fuzz.sh build-fuzz "${PENDULUM_FUZZ_SECONDS:-20}"
echo "== all tests passed" >&2
