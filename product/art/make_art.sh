#!/usr/bin/env bash
# Renders every picture of the product from the SVG sources beside this script and
# checks the sizes and colour depths the programs rely on.
#   make_art.sh <output folder> <work folder>
# Tools come from RSVG, CONVERT and ICOTOOL (default: from PATH).
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
out=$1
work=$2
RSVG=${RSVG:-rsvg-convert}
CONVERT=${CONVERT:-convert}
ICOTOOL=${ICOTOOL:-icotool}
mkdir -p "$out" "$work"
# A failed run leaves nothing behind that a later build could take for finished.
trap 'st=$?; [ $st -eq 0 ] || rm -f "$out"/*.bmp "$out"/*.ico' EXIT

png() { "$RSVG" -w "$2" -h "$2" "$1" -o "$3"; }                      # svg size png
bmp24() { "$CONVERT" "$1" -background white -alpha remove -alpha off -type TrueColor BMP3:"$2"; }

# --- product icon: the 16-pixel size is drawn on its own grid -------------------------
png "$src/karvelo_16.svg" 16 "$work/karvelo16.png"
for s in 32 48 112 256; do png "$src/karvelo.svg" $s "$work/karvelo$s.png"; done
"$ICOTOOL" -c -o "$out/karvelo.ico" "$work/karvelo16.png" "$work/karvelo32.png" \
  "$work/karvelo48.png" -r "$work/karvelo256.png"

# --- pictures on the wizard's white pages ---------------------------------------------
bmp24 "$work/karvelo32.png" "$out/product32.bmp"
png "$src/folder.svg" 24 "$work/folder24.png"
bmp24 "$work/folder24.png" "$out/folder24.bmp"

# --- side banners: background with texts, the emblem laid over it ----------------------
banner() {  # name tagline [overlay svg]
  sed "s|@TAGLINE@|$2|" "$src/banner.svg.in" > "$work/$1.svg"
  "$RSVG" "$work/$1.svg" -o "$work/$1_bg.png"
  local layers=("$work/$1_bg.png" "$work/karvelo112.png" -geometry +26+48 -composite)
  if [ $# -gt 2 ]; then
    png "$3" 44 "$work/$1_mark.png"
    layers+=("$work/$1_mark.png" -geometry +100+118 -composite)
  fi
  "$CONVERT" "${layers[@]}" -alpha off -type TrueColor BMP3:"$out/$1.bmp"
}
banner banner_welcome "Lock · Hide · Encrypt"
banner banner_finish "Your documents are safe" "$src/check_badge.svg"

# --- file-type icons of Fileoperation.DLL, index = row ----------------------------------
mark_text() {  # letters font-size baseline
  printf '<text x="14.5" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="#ffffff" text-anchor="middle">%s</text>' "$3" "$2" "$1"
}
mark_backup='<path d="M21 20.5 A6.5 6.5 0 1 1 14.5 14" fill="none" stroke="#ffffff" stroke-width="2.6"/><path d="M13.5 9.5 L19 14 L13.5 18.5 Z" fill="#ffffff"/>'
kinds=(  # light dark mark badge
  "#4f86dc|#1b4595|$(mark_text W 17 27)|locked"
  "#4f86dc|#1b4595|$(mark_text W 17 27)|encrypted"
  "#42ad70|#14623a|$(mark_text X 17 27)|locked"
  "#42ad70|#14623a|$(mark_text X 17 27)|encrypted"
  "#ea5a50|#a3180f|$(mark_text PDF 9 24)|locked"
  "#ea5a50|#a3180f|$(mark_text PDF 9 24)|encrypted"
  "#f28a52|#b5401a|$(mark_text P 17 27)|locked"
  "#f28a52|#b5401a|$(mark_text P 17 27)|encrypted"
  "#4a63e0|#16206a|$mark_backup|none"
)
for i in "${!kinds[@]}"; do
  IFS='|' read -r light dark mark badge <<<"${kinds[$i]}"
  badge_svg=""
  [ "$badge" != none ] && badge_svg=$(tr -d '\n' < "$src/badge_$badge.svg.frag")
  awk -v light="$light" -v dark="$dark" -v mark="$mark" -v badge="$badge_svg" '{
        gsub(/@LIGHT@/, light); gsub(/@DARK@/, dark)
        sub(/@MARK@/, mark); sub(/@BADGE@/, badge); print }' \
      "$src/filetype.svg.in" > "$work/filetype_$i.svg"
  for s in 16 32 48; do png "$work/filetype_$i.svg" $s "$work/filetype_${i}_$s.png"; done
  "$ICOTOOL" -c -o "$out/filetype_$i.ico" "$work/filetype_${i}_"{16,32,48}.png
done

# --- folder-browse buttons: 16 x 16 glyphs on the classic button grey -------------------
# Crisp edges keep the grey a single palette entry, so it can serve as the mask colour.
face='rgb(192,192,192)'
to_bmp() {  # flat png bits out: 8 bits needs more than 16 palette entries, so
            # grey steps are appended for the quantiser and cut off again
  if [ "$2" = 4 ]; then
    "$CONVERT" "$1" -colors 16 -type Palette -compress None BMP3:"$3"
  else
    "$CONVERT" "$1" \( -size 1x32 gradient:white-black \) +append -colors 256 \
      -type Palette -crop 16x16+0+0 +repage -compress None BMP3:"$3"
  fi
}
for g in newfolder delete; do
  png "$src/fb_$g.svg" 16 "$work/fb_$g.png"
  "$CONVERT" "$work/fb_$g.png" -channel A -threshold 50% +channel \
    -background "$face" -alpha remove -alpha off "$work/fb_${g}_flat.png"
  # Disabled: the dark parts of the glyph engraved, grey with a white edge below-right.
  "$CONVERT" \( "$work/fb_$g.png" -alpha extract -threshold 50% \) \
    \( "$work/fb_$g.png" -alpha off -colorspace Gray -threshold 70% -negate \) \
    -compose Multiply -composite "$work/fb_${g}_ink.png"
  "$CONVERT" -size 16x16 xc:"$face" \
    \( xc:white -size 16x16 "$work/fb_${g}_ink.png" -alpha off -compose CopyOpacity -composite \) \
    -geometry +1+1 -compose Over -composite \
    \( -size 16x16 xc:'rgb(128,128,128)' "$work/fb_${g}_ink.png" -alpha off -compose CopyOpacity -composite \) \
    -geometry +0+0 -compose Over -composite -alpha off "$work/fb_${g}_disabled_flat.png"
  for bits in 4 8; do
    to_bmp "$work/fb_${g}_flat.png" $bits "$out/fb_${g}_$bits.bmp"
    to_bmp "$work/fb_${g}_disabled_flat.png" $bits "$out/fb_${g}_disabled_$bits.bmp"
  done
done

# --- checks ------------------------------------------------------------------------------
u16() { od -An -tu2 -j "$2" -N 2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
u8() { od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' '; }
fail() { echo "make_art: $*" >&2; exit 1; }
check_bmp() {  # file width height bits
  local f="$out/$1"
  [ "$(head -c 2 "$f")" = BM ] || fail "$1 is no bitmap"
  local got="$(u32 "$f" 18)x$(u32 "$f" 22)x$(u16 "$f" 28) compression $(u32 "$f" 30)"
  [ "$got" = "$2x$3x$4 compression 0" ] || fail "$1 is $got, wanted $2x$3x$4 uncompressed"
}
check_ico() {  # file sizes...
  local f="$out/$1"; shift
  local n; n=$(u16 "$f" 4)
  local sizes=()
  for ((k = 0; k < n; k++)); do
    local w; w=$(u8 "$f" $((6 + 16 * k))); [ "$w" = 0 ] && w=256
    sizes+=("$w")
  done
  [ "${sizes[*]}" = "$*" ] || fail "$f has sizes ${sizes[*]}, wanted $*"
}
check_bmp banner_welcome.bmp 164 312 24
check_bmp banner_finish.bmp 164 312 24
check_bmp product32.bmp 32 32 24
check_bmp folder24.bmp 24 24 24
for g in newfolder newfolder_disabled delete delete_disabled; do
  check_bmp "fb_${g}_4.bmp" 16 16 4
  check_bmp "fb_${g}_8.bmp" 16 16 8
done
check_ico karvelo.ico 16 32 48 256
for i in "${!kinds[@]}"; do check_ico "filetype_$i.ico" 16 32 48; done
