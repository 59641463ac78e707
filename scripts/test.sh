#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and runs every test: the normal build, the sanitizer
# build, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# The code's layout as .clang-format describes it (Debian 12's clang-format 14).
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
  xargs -0 clang-format --dry-run -Werror
(cd build && ctest --output-on-failure -j"$(nproc)")
scripts/setup.sh build-asan -DVELLOR_SANITIZE=ON -DVELLOR_BENCH=OFF
(cd build-asan && ctest --output-on-failure -j"$(nproc)" -LE e2e)
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
