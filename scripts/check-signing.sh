#!/usr/bin/env bash
# Checks signing end to end on a win32 build: makes a throw-away self-signed code-signing
# certificate, has the build sign unin00000.exe (before Setup.exe packs it) and Setup.exe,
# verifies both signatures and installs the signed Setup.exe silently under Wine in a
# prefix of its own, where the installed uninstaller must carry the signature too.
# Afterwards the two programs are linked again unsigned, as the build left them.
#   scripts/check-signing.sh <build folder>      (e.g. build/win32)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: check-signing.sh <build folder>}" && pwd)
setup=$build/setup/main/Setup.exe
uninstaller=$build/uninstaller/unin00000.exe

work=$(mktemp -d "${TMPDIR:-/tmp}/karvelo-signing.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
relink() {
  rm -f "$setup" "$uninstaller"
  cmake --build "$build" --target Setup >/dev/null
}
finish() {
  status=$?
  wineserver -k >/dev/null 2>&1 || true
  unset KARVELO_SIGN_CERT KARVELO_SIGN_KEY
  relink || status=1
  rm -rf "$work"
  exit $status
}
trap finish EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Karvelo signing check/O=Halcyra Soft" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
export KARVELO_SIGN_CERT=$work/cert.pem KARVELO_SIGN_KEY=$work/key.pem
relink

verify() {
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1 | grep -q '^Signature verification: ok'; then
    echo "check-signing: signed and verified: $2"
  else
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >&2 || true
    echo "check-signing: no valid signature: $2" >&2
    return 1
  fi
}
verify "$uninstaller" unin00000.exe
verify "$setup" Setup.exe

# The signed Setup.exe still checks and writes its payload.
wineboot --init >/dev/null 2>&1
wineserver -w
code=0
wine "$setup" /VERYSILENT /NOLAUNCH '/DIR=C:\signed' '/LOG=C:\signed.log' >/dev/null 2>&1 || code=$?
wineserver -w
installed=$WINEPREFIX/drive_c/signed/Karvelo
if [ $code -ne 0 ] || [ ! -f "$installed/Karvelo.exe" ]; then
  tr -d '\r' < "$WINEPREFIX/drive_c/signed.log" >&2 2>/dev/null || true
  echo "check-signing: the signed Setup.exe did not install (exit code $code)" >&2
  exit 1
fi
echo "check-signing: the signed Setup.exe installed: $(tr -d '\r' < "$WINEPREFIX/drive_c/signed.log" | tail -1)"
verify "$installed/unin00000.exe" "the installed unin00000.exe"
