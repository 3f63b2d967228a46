#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
# fonts-wine: Wine's own fonts (Marlett for the title-bar buttons, the metrics of
# "MS Sans Serif" and Tahoma for the pages), without which texts fall back to wider
# fonts and are cut at the right edge.
set -euo pipefail

pkgs=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
      g++-mingw-w64-i686 mingw-w64-i686-dev mingw-w64-tools binutils-mingw-w64-i686
      wine wine32:i386 wine64 xvfb x11-utils xdotool imagemagick icoutils librsvg2-bin fp-utils
      fonts-dejavu-core fonts-wine nsis zopfli
      osslsigncode openssl
      libxxhash-dev zlib1g-dev clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
