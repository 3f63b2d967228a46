#!/usr/bin/env bash
# Renders every picture of the product from the SVG sources beside this script and
# checks the sizes and colour depths the programs rely on.
#   make_art.sh <output folder> <work folder>
# Tools come from RSVG, CONVERT, ICOTOOL and ZOPFLIPNG (default: from PATH).
set -euo pipefail
src=$(cd "$(dirname "$0")" && pwd)
out=$1
work=$2
RSVG=${RSVG:-rsvg-convert}
CONVERT=${CONVERT:-convert}
ICOTOOL=${ICOTOOL:-icotool}
ZOPFLIPNG=${ZOPFLIPNG:-zopflipng}
mkdir -p "$out" "$work"
# A failed run leaves nothing behind that a later build could take for finished.
trap 'st=$?; [ $st -eq 0 ] || rm -f "$out"/*.bmp "$out"/*.png "$out"/*.ico' EXIT

png() { "$RSVG" -w "$2" -h "$2" "$1" -o "$3"; }                      # svg size png
# Every PNG that goes into a program is packed again, the same pixels in fewer bytes
# (about a tenth less; zopflipng may choose a palette where the colours fit in one).
squeeze() {  # png, rewritten in place
  "$ZOPFLIPNG" -y "$1" "$1.z" >/dev/null
  mv "$1.z" "$1"
}

# --- product icon: the 16-pixel size is drawn on its own grid -------------------------
# Sizes between 16 and 64 serve the window icons at 100 to 200 % display scale.
ipng() { png "$@"; squeeze "$3"; }                                  # svg size png, for an icon
ipng "$src/karvelo_16.svg" 16 "$work/karvelo16.png"
for s in 24 32 40 48 64 256; do ipng "$src/karvelo.svg" $s "$work/karvelo$s.png"; done
# Every image is stored as PNG, which Windows reads in icons since Vista: a third of
# the bytes of the same images as bitmaps.
icon() {  # out png...
  local o=$1 args=()
  shift
  for f in "$@"; do args+=(-r "$f"); done
  "$ICOTOOL" -c -o "$o" "${args[@]}"
}
icon "$out/karvelo.ico" "$work"/karvelo{16,24,32,40,48,64,256}.png
# Setup's own icon leaves out the 256-pixel image, the largest of all. The sizes
# are those Windows asks for at 100 to 200 % display scale: the caption's small
# icon (16 to 32 pixels), the taskbar's and Explorer's (32 to 64); the wizard's
# pages show its 32-pixel image (40, 48, 64) in their headers.
icon "$out/karvelo_setup.ico" "$work"/karvelo{16,24,32,40,48,64}.png

# --- pictures on the wizard's pages ---------------------------------------------------
# Drawn once, for 200 % display scale; the wizard makes them smaller at run time for
# the scale it is shown at (common/scale_pixels.h). Measured on the welcome banner:
# 52 KB as a 256-colour run-length bitmap against 22 KB as PNG of the same 256
# colours (65 KB as true-colour PNG), and four drawings per picture cost 2.3 times
# the bytes of the 200 % one alone. Banners keep the 256 colours they always had.
png8() {  # in out: 256 colours, no dithering, no time stamps (the build is reproducible)
  "$CONVERT" "$1" -alpha off -dither None -colors 256 -strip -define png:exclude-chunks=date,time \
    -define png:compression-level=9 PNG8:"$2"
  squeeze "$2"
}
png24() {  # in out: flattened on the white of the page
  "$CONVERT" "$1" -background white -alpha remove -alpha off -strip -define png:exclude-chunks=date,time \
    -define png:compression-level=9 PNG24:"$2"
  squeeze "$2"
}
png "$src/folder.svg" 48 "$work/folder48.png"
png24 "$work/folder48.png" "$out/folder.png"

# --- side banners: background with texts, the emblem laid over it ----------------------
# The 96-DPI drawing is kept beside the shipped one, as the measure a smaller copy
# of the 200 % picture is compared with, and for the installer the benchmarks compare with.
at() { echo $(( ($1 * $2 + 50) / 100 )); }  # size percent: rounded as the programs scale
banner() {  # name percent tagline [overlay svg]
  local name=$1 p=$2 suffix=""
  [ "$p" = 100 ] || suffix="_$p"
  sed "s|@TAGLINE@|$3|" "$src/banner.svg.in" > "$work/$name.svg"
  "$RSVG" -w "$(at 164 "$p")" -h "$(at 312 "$p")" "$work/$name.svg" -o "$work/$name${suffix}_bg.png"
  png "$src/karvelo.svg" "$(at 112 "$p")" "$work/$name${suffix}_emblem.png"
  local layers=("$work/$name${suffix}_bg.png" "$work/$name${suffix}_emblem.png"
                -geometry "+$(at 26 "$p")+$(at 48 "$p")" -composite)
  if [ $# -gt 3 ]; then
    png "$4" "$(at 44 "$p")" "$work/$name${suffix}_mark.png"
    layers+=("$work/$name${suffix}_mark.png" -geometry "+$(at 100 "$p")+$(at 118 "$p")" -composite)
  fi
  "$CONVERT" "${layers[@]}" -alpha off -type TrueColor BMP3:"$work/$name$suffix.bmp"
}
for p in 100 200; do
  banner banner_welcome "$p" "Lock · Hide · Encrypt"
  banner banner_finish "$p" "Your documents are safe" "$src/check_badge.svg"
done
for b in banner_welcome banner_finish; do
  cp "$work/$b.bmp" "$out/$b.bmp"
  png8 "$work/${b}_200.bmp" "$out/$b.png"
done

# --- file-type icons of Fileoperation.DLL, index = row -----------------------------------
# 32 and 48 pixels come from the large drawing, 16 pixels from its own grid.
mark() {  # kind grid
  local text size base x
  case "$1:$2" in
    backup:48) echo '<path d="M21 20.5 A6.5 6.5 0 1 1 14.5 14" fill="none" stroke="#ffffff" stroke-width="2.6"/><path d="M13.5 9.5 L19 14 L13.5 18.5 Z" fill="#ffffff"/>'; return ;;
    backup:16) echo '<path d="M7.6 7 A2.6 2.6 0 1 1 5 4.4" fill="none" stroke="#ffffff" stroke-width="1.3"/><path d="M4.6 2.6 L7 4.4 L4.6 6.2 Z" fill="#ffffff"/>'; return ;;
    PDF:48) text=PDF size=9 base=24 x=14.5 ;;
    PDF:16) text=A size=8 base=10 x=5 ;;
    *:48) text=$1 size=17 base=27 x=14.5 ;;
    *:16) text=$1 size=8 base=10 x=5 ;;
  esac
  printf '<text x="%s" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="#ffffff" text-anchor="middle">%s</text>' "$x" "$base" "$size" "$text"
}
filetype_svg() {  # template light dark mark badge-fragment out
  local badge=""
  [ -f "$5" ] && badge=$(tr -d '\n' < "$5")
  awk -v light="$2" -v dark="$3" -v mark="$4" -v badge="$badge" '{
        gsub(/@LIGHT@/, light); gsub(/@DARK@/, dark)
        sub(/@MARK@/, mark); sub(/@BADGE@/, badge); print }' "$1" > "$6"
}
kinds=(  # light dark kind badge
  "#4f86dc|#1b4595|W|locked"
  "#4f86dc|#1b4595|W|encrypted"
  "#42ad70|#14623a|X|locked"
  "#42ad70|#14623a|X|encrypted"
  "#ea5a50|#a3180f|PDF|locked"
  "#ea5a50|#a3180f|PDF|encrypted"
  "#f28a52|#b5401a|P|locked"
  "#f28a52|#b5401a|P|encrypted"
  "#4a63e0|#16206a|backup|none"
)
for i in "${!kinds[@]}"; do
  IFS='|' read -r light dark kind badge <<<"${kinds[$i]}"
  filetype_svg "$src/filetype.svg.in" "$light" "$dark" "$(mark "$kind" 48)" \
    "$src/badge_$badge.svg.frag" "$work/filetype_$i.svg"
  filetype_svg "$src/filetype_16.svg.in" "$light" "$dark" "$(mark "$kind" 16)" \
    "$src/badge_${badge}_16.svg.frag" "$work/filetype_${i}_grid16.svg"
  ipng "$work/filetype_${i}_grid16.svg" 16 "$work/filetype_${i}_16.png"
  for s in 32 48; do ipng "$work/filetype_$i.svg" $s "$work/filetype_${i}_$s.png"; done
  icon "$out/filetype_$i.ico" "$work/filetype_${i}_"{16,32,48}.png
done

# --- folder-browse buttons: 16 x 16 glyphs on the classic button grey -------------------
# Each also drawn for 125, 150 and 200 % display scale, named with that suffix
# (fb_delete_8_150.bmp): at 16 to 32 pixels a smaller copy would blur the strokes.
scales=(125 150 200)
# Crisp edges keep the grey a single palette entry, so it can serve as the mask colour.
face='rgb(192,192,192)'
to_bmp() {  # flat png bits size out: 8 bits needs more than 16 palette entries, so
            # grey steps are appended for the quantiser and cut off again
  if [ "$2" = 4 ]; then
    "$CONVERT" "$1" -colors 16 -type Palette -compress None BMP3:"$4"
  else
    "$CONVERT" "$1" \( -size 1x$(($3 * 2)) gradient:white-black \) +append -colors 256 \
      -type Palette -crop "$3x$3+0+0" +repage -compress None BMP3:"$4"
    trim_palette "$4"
  fi
}
# ImageMagick gives every 8-bit bitmap 256 palette entries, a kilobyte per glyph;
# Windows reads how many there are from the header, so only those in use are kept.
# Rows of 16 to 32 pixels need no padding: every byte after the palette is a pixel.
trim_palette() {  # 8-bit uncompressed bitmap, rewritten in place
  local -a b used=() map=() palette=() o=()
  read -r -a b <<<"$(od -An -v -tu1 "$1" | tr -s ' \n' '  ')"
  local start=$(( b[10] | b[11] << 8 )) n=0 i fmt
  for ((i = start; i < ${#b[@]}; i++)); do used[b[i]]=1; done
  for i in "${!used[@]}"; do map[i]=$((n++)); palette+=("${b[@]:54 + 4 * i:4}"); done
  le32() { o+=($(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24))); }
  o=("${b[@]:0:2}"); le32 $((54 + 4 * n + ${#b[@]} - start)); o+=("${b[@]:6:4}"); le32 $((54 + 4 * n))
  o+=("${b[@]:14:32}"); le32 $n; le32 0; o+=("${palette[@]}")
  for ((i = start; i < ${#b[@]}; i++)); do o+=("${map[b[i]]}"); done
  printf -v fmt '\\%03o' "${o[@]}"
  printf "$fmt" > "$1"
}
glyph() {  # name percent
  local g=$1 n suffix="" d
  n=$(at 16 "$2"); d=$(( n / 16 ))
  [ "$2" = 100 ] || suffix="_$2"
  local w="$work/fb_${g}$suffix"
  png "$src/fb_$g.svg" "$n" "$w.png"
  "$CONVERT" "$w.png" -channel A -threshold 50% +channel \
    -background "$face" -alpha remove -alpha off "${w}_flat.png"
  # Disabled: the dark parts of the glyph engraved, grey with a white edge below-right.
  "$CONVERT" \( "$w.png" -alpha extract -threshold 50% \) \
    \( "$w.png" -alpha off -colorspace Gray -threshold 70% -negate \) \
    -compose Multiply -composite "${w}_ink.png"
  "$CONVERT" -size "${n}x$n" xc:"$face" \
    \( xc:white -size "${n}x$n" "${w}_ink.png" -alpha off -compose CopyOpacity -composite \) \
    -geometry "+$d+$d" -compose Over -composite \
    \( -size "${n}x$n" xc:'rgb(128,128,128)' "${w}_ink.png" -alpha off -compose CopyOpacity -composite \) \
    -geometry +0+0 -compose Over -composite -alpha off "${w}_disabled_flat.png"
  for bits in 4 8; do
    to_bmp "${w}_flat.png" $bits "$n" "$out/fb_${g}_$bits$suffix.bmp"
    to_bmp "${w}_disabled_flat.png" $bits "$n" "$out/fb_${g}_disabled_$bits$suffix.bmp"
  done
}
for g in newfolder delete; do
  for p in 100 "${scales[@]}"; do glyph "$g" "$p"; done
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
check_png() {  # file width height colour-type (2 true colour, 3 palette)
  local f="$out/$1"
  [ "$(od -An -c -j 1 -N 3 "$f" | tr -d ' ')" = PNG ] || fail "$1 is no PNG"
  local got; got="$(be32 "$f" 16)x$(be32 "$f" 20) type $(u8 "$f" 25)"
  [ "$got" = "$2x$3 type $4" ] || fail "$1 is $got, wanted $2x$3 type $4"
}
be32() { echo $(( 16#$(od -An -tx1 -j "$2" -N 4 "$1" | tr -d ' ') )); }
check_bmp banner_welcome.bmp 164 312 24
check_bmp banner_finish.bmp 164 312 24
check_png banner_welcome.png 328 624 3
check_png banner_finish.png 328 624 3
check_png folder.png 48 48 3
for g in newfolder newfolder_disabled delete delete_disabled; do
  check_bmp "fb_${g}_4.bmp" 16 16 4
  check_bmp "fb_${g}_8.bmp" 16 16 8
done
for p in "${scales[@]}"; do
  for g in newfolder newfolder_disabled delete delete_disabled; do
    check_bmp "fb_${g}_4_$p.bmp" "$(at 16 "$p")" "$(at 16 "$p")" 4
    check_bmp "fb_${g}_8_$p.bmp" "$(at 16 "$p")" "$(at 16 "$p")" 8
  done
done
check_ico karvelo.ico 16 24 32 40 48 64 256
check_ico karvelo_setup.ico 16 24 32 40 48 64
for i in "${!kinds[@]}"; do check_ico "filetype_$i.ico" 16 32 48; done
