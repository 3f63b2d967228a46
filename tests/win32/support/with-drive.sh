#!/bin/sh
# Runs a Win32 test or benchmark under Wine with an extra drive: a link in the prefix's
# dosdevices, the way Wine maps every drive, that goes again afterwards.
#   fixture  W: on a fresh folder of the build, so the program can watch a whole drive
#            that nothing else touches; named in KARVELO_FIXTURE_DRIVE.
#   small    S: on a small real filesystem (a 1 MB tmpfs), so writes meet a full disk as
#            they would on a full drive; named in KARVELO_SMALL_DRIVE. Mounting needs
#            root: elsewhere the run reports itself skipped (exit 77).
#   with-drive.sh fixture|small <wine-run.sh> <build dir> <program.exe> [args...]
set -u
kind=$1 runner=$2 build=$(cd "$3" && pwd) exe=$4
shift 4
case $kind in
  fixture) letter=w drive=W: ;;
  small) letter=s drive=S: ;;
  *) echo "with-drive.sh: no drive of kind '$kind'" >&2; exit 2 ;;
esac
# The prefix must exist before a drive can be added to it.
if [ ! -f "$build/wineprefix/.karvelo-ready" ]; then
  "$runner" "$exe" --gtest_list_tests >/dev/null 2>&1 || true
fi
root="$build/$kind-drive-$letter"
link="$build/wineprefix/dosdevices/$letter:"
if [ "$kind" = small ]; then
  mkdir -p "$root"
  if ! mount -t tmpfs -o size=1m karvelo-small-drive "$root" 2>/dev/null; then
    echo "with-drive.sh: no tmpfs can be mounted here (it needs root): skipped"
    rmdir "$root"
    exit 77
  fi
  ln -sfn "$root" "$link"
  KARVELO_SMALL_DRIVE=$drive "$runner" "$exe" "$@"
  rc=$?
  rm -f "$link"
  umount "$root"
  rmdir "$root"
else
  rm -rf "$root"
  mkdir -p "$root"
  ln -sfn "$root" "$link"
  # A server that was already running doesn't watch the new drive for changes: stop it so the
  # run starts a fresh one that sees the drive from the beginning. That ends every Wine process
  # of the prefix: the test runs alone (RUN_SERIAL).
  WINEPREFIX="$build/wineprefix" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$build/wineprefix" wineserver -w >/dev/null 2>&1 || true
  KARVELO_FIXTURE_DRIVE=$drive "$runner" "$exe" "$@"
  rc=$?
  rm -f "$link"
  rm -rf "$root"
fi
exit $rc
