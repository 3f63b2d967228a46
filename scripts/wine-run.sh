#!/usr/bin/env bash
# Runs a Windows program of a build under Wine, in that build's own prefix.
# Used as CMake's cross-compiling emulator, so CTest runs every Win32 test through it.
#   scripts/wine-run.sh path/to/program.exe [args...]
# The prefix lives in <build>/wineprefix; its z: drive (the whole host) is removed and
# t: points at the build folder, so programs see only the build and their own C: drive.
set -euo pipefail

exe=$(readlink -f "$1"); shift

build=${KARVELO_BUILD_DIR:-}
if [ -z "$build" ]; then
  d=$(dirname "$exe")
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || { echo "wine-run: $exe is not inside a build folder" >&2; exit 2; }
  build=$d
fi

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# A display for GUI tests: a private Xvfb per build folder when none is given.
if [ -z "${DISPLAY:-}" ]; then
  n=$(( 100 + $(printf '%s' "$build" | cksum | cut -d' ' -f1) % 400 ))
  if [ ! -e "/tmp/.X11-unix/X$n" ]; then
    setsid nohup Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 < /dev/null &
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  export DISPLAY=":$n"
fi

init_prefix() {
  [ -f "$WINEPREFIX/.karvelo-ready" ] && return
  exec 9>"$build/.wineprefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.karvelo-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
    rm -f "$WINEPREFIX/dosdevices/z:"
    ln -sfn "$build" "$WINEPREFIX/dosdevices/t:"
    touch "$WINEPREFIX/.karvelo-ready"
  fi
  flock -u 9
}
# One long-lived server with its system services, started detached from our output:
# services that a test's own wine process started would inherit CTest's pipes and
# keep it waiting. scripts/test.sh stops the server at the end (wineserver -k).
start_server() {
  local id; id=$(stat -c '%d %i' "$WINEPREFIX")
  local dir; dir="server-$(printf '%x' ${id% *})-$(printf '%x' ${id#* })"
  # Wine keeps the socket in /tmp/.wine-UID or, on some systems, in /tmp/wine-XXXXXX.
  running() { compgen -G "/tmp/.wine-$(id -u)/$dir/socket" >/dev/null || compgen -G "/tmp/wine-*/$dir/socket" >/dev/null; }
  running && return
  exec 9>"$build/.wineprefix.lock"
  flock 9
  if ! running; then
    setsid wineserver -p >/dev/null 2>&1 </dev/null
    setsid wine wineboot >/dev/null 2>&1 </dev/null
  fi
  flock -u 9
}
# Settings of the test prefix, made once:
# - No window manager runs on the test display. Wine then places, maximizes and hides
#   top-level windows itself, as Windows does, instead of asking a manager that never
#   answers: otherwise a maximize or restore is undone by the next configure event and
#   every hide waits for a withdrawal that never comes.
# - The user's shell folders (Desktop, Documents...) are folders of the prefix, not
#   links to the host's home, so the shell namespace shows only what tests put there.
prefix_settings() {
  [ -f "$WINEPREFIX/.karvelo-settings" ] && return
  exec 9>"$build/.wineprefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.karvelo-settings" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
    done
    touch "$WINEPREFIX/.karvelo-settings"
  fi
  flock -u 9
}
init_prefix
start_server
prefix_settings

case "$exe" in
  "$build"/*) rel=${exe#"$build"/}; winexe="t:\\${rel//\//\\}" ;;
  *) echo "wine-run: $exe is outside $build" >&2; exit 2 ;;
esac
exec wine "$winexe" "$@"
