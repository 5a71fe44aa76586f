# Sourced by the gallery scripts.
# gallery_pages FROM TO: the pages saved in FROM (NN-KIND.png, in the order seen) as the
# gallery's pictures in TO, numbered afresh.
gallery_pages() {
  local from=$1 to=$2 number=0 png name
  rm -rf "$to"
  mkdir -p "$to"
  for png in "$from"/*.png; do
    name=$(basename "$png")
    # The folder page is seen twice on the way (before and after the failed copy).
    [ "$name" = 07-CHOOSEFOLDER.png ] && continue
    number=$((number + 1))
    # A palette of 256 colours without dithering keeps the text crisp and the files small.
    convert "$png" -strip +dither -colors 256 -define png:compression-level=9 \
      "PNG8:$to/$(printf '%02d' $number)-${name#*-}"
  done
}
