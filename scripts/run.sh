#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and starts vellor in run/, a copy of sample/ made on
# first use (the repository's sample stays clean). Builds only the programs
# (the tests are scripts/test.sh's business) and shows the build's progress.
# The element file is made the way a user makes it: bulsel on the bulletin,
# which runs elconv.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Building the programs in build/bin ..."
VELLOR_SETUP_TARGETS=programs scripts/setup.sh build
top=$(pwd)
if [ ! -d run ]; then
  cp -r sample run
  (cd run && "$top/build/bin/bulsel" >/dev/null) || true
fi
cd run
exec "$top/build/bin/vellor"
