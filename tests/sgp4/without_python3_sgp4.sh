#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the SGP4 verification test with Debian's python3-sgp4 folder hidden
# (an empty folder mounted over it in a private mount namespace), as on a
# machine without the package: the test reads only tests/fixtures/sgp4.
# Usage: without_python3_sgp4.sh SGP4_TEST. Status 77 (skipped) where user
# namespaces are not allowed.
set -u
test_program=$1
folder=/usr/lib/python3/dist-packages/sgp4
if [ ! -d "$folder" ]; then
  exec "$test_program" --gtest_filter='Verification.*'
fi
empty=$(mktemp -d) || exit 1
trap 'rmdir "$empty"' EXIT
if ! unshare -rm true 2>/dev/null; then
  echo "unshare -rm is not allowed here: not run"
  exit 77
fi
unshare -rm sh -c 'mount --bind "$1" "$2" && [ -z "$(ls -A "$2")" ] && exec "$3" --gtest_filter="Verification.*"' \
  sh "$empty" "$folder" "$test_program"
