#!/bin/sh
# Runs a Win32 test under Wine with an extra drive S: on a small real filesystem (a
# 1 MB tmpfs), so writes meet a full disk as they would on a full drive. The drive is
# a link in the prefix's dosdevices, the way Wine maps every drive; the link and the
# mount go again afterwards. Mounting needs root: elsewhere the run reports itself
# skipped (exit 77).
#   with-small-drive.sh <wine-run.sh> <build dir> <program.exe> [args...]
set -u
runner=$1 build=$(cd "$2" && pwd) exe=$3
shift 3
# The prefix must exist before a drive can be added to it.
if [ ! -f "$build/wineprefix/.karvelo-ready" ]; then
  "$runner" "$exe" --gtest_list_tests >/dev/null 2>&1 || true
fi
mnt="$build/small-drive-s"
mkdir -p "$mnt"
if ! mount -t tmpfs -o size=1m karvelo-small-drive "$mnt" 2>/dev/null; then
  echo "with-small-drive.sh: no tmpfs can be mounted here (it needs root): skipped"
  rmdir "$mnt"
  exit 77
fi
ln -sfn "$mnt" "$build/wineprefix/dosdevices/s:"
KARVELO_SMALL_DRIVE='S:' "$runner" "$exe" "$@"
rc=$?
rm -f "$build/wineprefix/dosdevices/s:"
umount "$mnt"
rmdir "$mnt"
exit $rc
