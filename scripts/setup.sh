#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake options...]
# With VELLOR_SETUP_TARGETS="a b" only those targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libncurses-dev console-data libsdl2-dev libcups2-dev cups
          libpng-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev tmux clang libclang-rt-14-dev
          python3 python3-sgp4 python3-skyfield nodejs libxml2-dev nlohmann-json3-dev libcurl4-openssl-dev
          libcli11-dev libssl-dev xvfb xdotool x11-apps faketime
          libx11-dev libhamlib-utils dpkg-dev file mandoc scdoc clang-format
          liberfa-dev libcpp-httplib-dev libsimdjson-dev chromium chromium-driver python3-selenium
          python3-astropy espeak-ng lintian xterm strace man-db)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs and as a package of its own in Debian's.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The baseline of the SGP4 benchmark (satellite.js, pinned in its package.json).
if [ ! -d bench/sgp4/satellite_js/node_modules ] && command -v npm >/dev/null; then
  npm ci --prefix bench/sgp4/satellite_js --no-audit --no-fund >/dev/null 2>&1 ||
    echo "satellite.js not installed: the SGP4 benchmark will run without its baseline"
fi

build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# VELLOR_SETUP_TARGETS: build only these targets (scripts/run.sh: the programs).
targets=()
for t in ${VELLOR_SETUP_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
