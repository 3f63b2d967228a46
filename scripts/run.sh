#!/usr/bin/env bash
# Builds Setup.exe and starts it on the user's display. Without a display it walks
# the whole installation, the product's start and the uninstaller under Xvfb in
# Wine's virtual desktop and saves a picture of every step in out/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32

if [ -n "${DISPLAY:-}" ]; then
  exec scripts/wine-run.sh build/win32/setup/main/Setup.exe
fi

build=$PWD/build/win32
shots=$build/e2e-screens
rm -rf "$shots" && mkdir -p "$shots" out/screens
rm -f out/screens/*.png

# A display of our own for the walk (KARVELO_RUN_DISPLAY=N picks its number).
n=${KARVELO_RUN_DISPLAY:-$(( 500 + $$ % 400 ))}
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$n"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

# A fresh prefix of its own, apart from the tests' one: t: is the build folder, no
# z: drive, and Wine's own fonts (the Windows metrics of "MS Sans Serif", Tahoma and
# the title-bar glyphs) where Wine looks for them in a prefix.
export WINEPREFIX=$build/wineprefix-run WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver -w
rm -f "$WINEPREFIX/dosdevices/z:"
ln -sfn "$build" "$WINEPREFIX/dosdevices/t:"
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
# The user's shell folders (Desktop, Documents...) stay inside the prefix instead of
# linking to the host's home, so the folder dialog shows the prefix's desktop.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
done
wine explorer /desktop=karvelo,1024x768 't:\tests\e2e\e2e_walk.exe' 't:\setup\main\Setup.exe' 't:\e2e-screens' &
walker=$!
for _ in $(seq 300); do [ -f "$shots/result.txt" ] && break; sleep 1; done
wait $walker 2>/dev/null || true

for f in "$shots"/*.bmp; do
  [ -e "$f" ] && convert "$f" "out/screens/$(basename "${f%.bmp}").png"
done
result=$(tr -d '\r' < "$shots/result.txt" 2>/dev/null || echo "no result")
ls out/screens
echo "walk: $result"
[ "$result" = ok ]
