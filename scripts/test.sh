#!/usr/bin/env bash
# Installs what the build needs, builds both presets and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# One display for every GUI test of this run.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:97
fi
cleanup() {
  WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Every source laid out as .clang-format says.
bash scripts/format.sh --check

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

# Every reader of bytes from outside under the fuzzer, 30 seconds each.
bash scripts/fuzz.sh 30

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32

# The shipped files come out byte for byte the same from a clean build in another folder
# (one more build of the shipped programs; scripts/reproducible.sh alone makes two).
bash scripts/reproducible.sh --against build/win32

# Signed with a throw-away certificate, the programs verify and the signed Setup.exe installs.
bash scripts/check-signing.sh build/win32
