#!/bin/sh
# Runs a Win32 test under Wine with the prefix's display scale set to a DPI, and
# gives the prefix its own setting back afterwards. Wine reads the setting when a
# program starts, so programs the test starts see the same scale.
#   at-dpi.sh <wine-run.sh> <build dir> <dpi> <program.exe> [args...]
set -u
runner=$1 build=$(cd "$2" && pwd) dpi=$3 exe=$4
shift 4
# The prefix must exist before its registry can be changed.
"$runner" "$exe" --gtest_list_tests >/dev/null 2>&1 || true
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
key='HKCU\Control Panel\Desktop'
old=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }')
restore() {
  if [ -n "$old" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$(printf '%d' "$old")" /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1
  fi
}
trap restore EXIT
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || { echo "at-dpi.sh: cannot set LogPixels" >&2; exit 1; }
"$runner" "$exe" "$@"
rc=$?
exit $rc
