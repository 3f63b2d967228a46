#!/usr/bin/env bash
# Checks that the shipped files are reproducible: the same sources, built from clean in
# two folders of different names, give Setup.exe, unin00000.exe, Karvelo.exe,
# Fileoperation.DLL and Help.CHM byte for byte the same.
#   scripts/reproducible.sh                     two clean builds of this tree, compared
#   scripts/reproducible.sh --against <build>   one clean build, compared with the files of
#                                               an existing win32 build of this tree (CI)
# Builds only the shipped programs (target shipping), never the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD

# The shipping build inside the win32 build makes them (see the root CMakeLists.txt).
shipped=(shipping/setup/main/Setup.exe shipping/uninstaller/unin00000.exe shipping/product/Karvelo.exe
         shipping/product/Fileoperation.DLL shipping/product/Help.CHM)

against=""
if [ "${1:-}" = --against ]; then
  against=$(cd "${2:?--against needs a build folder}" && pwd)
  for f in "${shipped[@]}"; do
    [ -f "$against/$f" ] || { echo "reproducible: $against/$f is missing" >&2; exit 2; }
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/karvelo-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The compilers run directly: a compiler cache could hand the second build the first
# build's objects and so hide a difference.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

# A clean copy of the tree (without builds and outputs) in the given folder, built there.
build_in() {
  local src=$1
  mkdir -p "$src"
  tar -C "$tree" --exclude=./build --exclude=./out --exclude=./.git -cf - . | tar -C "$src" -xf -
  echo "reproducible: building in $src"
  (cd "$src" && cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$(nproc)" --target shipping >/dev/null)
}

if [ -n "$against" ]; then
  first=$against
  build_in "$work/second-copy/of-the-tree"
  second=$work/second-copy/of-the-tree/build/win32
else
  build_in "$work/a"
  build_in "$work/second-copy/of-the-tree"
  first=$work/a/build/win32
  second=$work/second-copy/of-the-tree/build/win32
fi

status=0
for f in "${shipped[@]}"; do
  if cmp -s "$first/$f" "$second/$f"; then
    echo "same      $(sha256sum < "$first/$f" | cut -c1-16)  $f"
  else
    echo "DIFFERENT $(cmp -l "$first/$f" "$second/$f" 2>/dev/null | wc -l) bytes  $f"
    status=1
  fi
done
[ $status -eq 0 ] && echo "reproducible: every shipped file is the same" || echo "reproducible: builds differ" >&2
exit $status
