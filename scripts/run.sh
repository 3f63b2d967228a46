#!/usr/bin/env bash
# Builds Setup.exe and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
exec scripts/wine-run.sh build/win32/setup/main/Setup.exe
