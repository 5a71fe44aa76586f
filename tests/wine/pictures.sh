# Sourced by the scripts that keep screenshots: the driver captures BMP files, which people
# (and the docs) would rather have as PNG.
#   bmp_to_png FOLDER...   converts every .bmp directly in the folders and removes it
bmp_to_png() {
  local folder bmp
  for folder in "$@"; do
    for bmp in "$folder"/*.bmp; do
      [ -e "$bmp" ] || continue
      convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
    done
  done
}
