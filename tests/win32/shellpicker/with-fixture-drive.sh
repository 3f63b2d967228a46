#!/bin/sh
# Runs a Win32 test or benchmark under Wine with an extra fixed drive W: whose
# root is a fresh folder of the build, so the program can watch a whole drive
# that nothing else touches. The drive is a link in the prefix's dosdevices,
# the way Wine maps every drive; it is removed again afterwards.
#   with-fixture-drive.sh <wine-run.sh> <build dir> <program.exe> [args...]
set -u
runner=$1 build=$(cd "$2" && pwd) exe=$3
shift 3
# The prefix must exist before a drive can be added to it.
if [ ! -f "$build/wineprefix/.karvelo-ready" ]; then
  "$runner" "$exe" --gtest_list_tests >/dev/null 2>&1 || true
fi
drive="$build/fixture-drive-w"
rm -rf "$drive"
mkdir -p "$drive"
ln -sfn "$drive" "$build/wineprefix/dosdevices/w:"
# A server that was already running doesn't watch the new drive for changes: stop it so the
# run starts a fresh one that sees W: from the beginning (test runs are serial per prefix).
WINEPREFIX="$build/wineprefix" wineserver -k >/dev/null 2>&1 || true
WINEPREFIX="$build/wineprefix" wineserver -w >/dev/null 2>&1 || true
KARVELO_FIXTURE_DRIVE='W:' "$runner" "$exe" "$@"
rc=$?
rm -f "$build/wineprefix/dosdevices/w:"
rm -rf "$drive"
exit $rc
