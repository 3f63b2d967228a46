#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang and runs each for the given number
# of seconds (default 30) from its seed corpus. Fails on the first crash, leak or
# broken property; the input that did it is left in build/fuzz/.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build/fuzz

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DKARVELO_WERROR=ON >/dev/null
cmake --build "$build" -j 2

for seeds in tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  # New inputs go to a working copy; the seeds in the tree stay as they are.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  "$build/$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$build/$target-" \
    "$work" "$seeds" 2>"$build/$target.log" || { tail -n 40 "$build/$target.log"; echo "fuzz: $target failed" >&2; exit 1; }
  grep -E '^(#[0-9]+ *DONE|Done)' "$build/$target.log" | tail -n 1 || true
done
