#!/usr/bin/env bash
# Signs Windows programs in place with an Authenticode signature (SHA-256), using
# osslsigncode.
#   scripts/sign.sh [--from-build] <file>...
# The certificate comes from the environment:
#   KARVELO_SIGN_CERT and KARVELO_SIGN_KEY  certificate (with its chain) and private key,
#                                           PEM or DER files; or
#   KARVELO_SIGN_PKCS12                     one PKCS#12 file holding both;
#   KARVELO_SIGN_PASSWORD                   password of the key or PKCS#12 file, if any;
#   KARVELO_SIGN_TIMESTAMP_URL              an RFC 3161 time-stamp server, if wanted.
# --from-build: the build's call after linking. Without a certificate it does nothing
# (unsigned builds); when signing fails it removes the file, so that no unsigned program
# is taken for a signed one and the next build links it again.
set -euo pipefail

from_build=0
if [ "${1:-}" = --from-build ]; then from_build=1; shift; fi
[ $# -gt 0 ] || { echo "usage: sign.sh [--from-build] <file>..." >&2; exit 2; }
files=("$@")

cert=${KARVELO_SIGN_CERT:-} key=${KARVELO_SIGN_KEY:-} p12=${KARVELO_SIGN_PKCS12:-}
if [ -z "$cert$key$p12" ]; then
  [ $from_build -eq 1 ] && exit 0
  echo "sign.sh: no certificate: set KARVELO_SIGN_CERT and KARVELO_SIGN_KEY, or KARVELO_SIGN_PKCS12" >&2
  exit 2
fi

# A build's file that could not be signed goes away.
drop() { if [ $from_build -eq 1 ]; then rm -f "$@"; fi; }
refuse() {
  echo "sign.sh: $*" >&2
  drop "${files[@]}"
  exit 2
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

args=(sign -h sha256 -n Karvelo -i http://www.halcyrasoft.com/karvelo/)
if [ -n "$p12" ]; then
  [ -z "$cert$key" ] || refuse "give either a PKCS#12 file or a certificate and key, not both"
  args+=(-pkcs12 "$p12")
elif [ -n "$cert" ] && [ -n "$key" ]; then
  args+=(-certs "$cert" -key "$key")
else
  refuse "KARVELO_SIGN_CERT and KARVELO_SIGN_KEY go together"
fi
if [ -n "${KARVELO_SIGN_PASSWORD:-}" ]; then
  # From a file of our own, not the command line, where every process could read it.
  (umask 077 && printf '%s' "$KARVELO_SIGN_PASSWORD" > "$tmp/password")
  args+=(-readpass "$tmp/password")
fi
if [ -n "${KARVELO_SIGN_TIMESTAMP_URL:-}" ]; then args+=(-ts "$KARVELO_SIGN_TIMESTAMP_URL"); fi

status=0
for file in "${files[@]}"; do
  if osslsigncode "${args[@]}" -in "$file" -out "$tmp/signed" >"$tmp/log" 2>&1; then
    mv -f "$tmp/signed" "$file"
    echo "sign.sh: signed $file"
  else
    cat "$tmp/log" >&2
    echo "sign.sh: could not sign $file" >&2
    drop "$file"
    status=1
  fi
done
exit $status
