#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, the sanitizer
# build, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")
scripts/setup.sh build-asan -DVELLOR_SANITIZE=ON -DVELLOR_BENCH=OFF
(cd build-asan && ctest --output-on-failure -j"$(nproc)" -LE e2e)
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
