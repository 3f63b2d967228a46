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
mkdir -p out/screens
rm -f out/screens/*.png

# A display of our own for the walk (KARVELO_RUN_DISPLAY=N picks its number), large
# enough for the walk at 144 DPI.
n=${KARVELO_RUN_DISPLAY:-$(( 500 + $$ % 400 ))}
Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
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
# walk <desktop size> <folder name> <picture prefix>
walk() {
  local dir=$build/$2
  rm -rf "$dir" && mkdir -p "$dir"
  wine explorer /desktop=karvelo,"$1" 't:\tests\e2e\e2e_walk.exe' 't:\setup\main\Setup.exe' "t:\\$2" >&2 &
  local walker=$!
  for _ in $(seq 300); do [ -f "$dir/result.txt" ] && break; sleep 1; done
  wait $walker 2>/dev/null || true
  for f in "$dir"/*.bmp; do
    [ -e "$f" ] && convert "$f" "out/screens/$3$(basename "${f%.bmp}").png"
  done
  tr -d '\r' < "$dir/result.txt" 2>/dev/null || echo "no result"
}
result=$(walk 1024x768 e2e-screens "")
# The same walk on a display scaled to 150 % (144 DPI; Wine reads it when a program starts).
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
result144=$(walk 1600x1200 e2e-screens-144 144dpi-)
ls out/screens
echo "walk: $result"
echo "walk at 144 DPI: $result144"
[ "$result" = ok ] && [ "$result144" = ok ]
