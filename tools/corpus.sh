# Sourced by the scripts that read the cursor corpus beside the repository.
# corpus_dir PREFIX [CORPUS]: CORPUS, or when it is empty the corpus the build's tests read
# (the build's FERNHOLD_CURSOR_CORPUS); fails, its message led by PREFIX, when it has no
# cursors.
corpus_dir() {
  local prefix=$1 dir=${2:-}
  local cache
  cache="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/CMakeCache.txt"
  [ -n "$dir" ] || dir=$(sed -n 's/^FERNHOLD_CURSOR_CORPUS:[A-Z]*=//p' "$cache")
  [ -d "$dir/cur" ] || { echo "$prefix: no cursor corpus at ${dir:-(none)}" >&2; return 1; }
  echo "$dir"
}

# of_format FORMAT: the files of $corpus whose images (every frame's, for an animated one)
# are all of FORMAT (png, bmp), by their .peer.json summaries.
of_format() {
  local file
  for file in "$corpus"/cur/* "$corpus"/ani/*; do
    case $file in *.peer.json) continue ;; esac
    jq -e --arg f "$1" '.summary | (.images // [(.frames // [])[][]]) | map(.format)
           | length > 0 and all(. == $f)' "$file.peer.json" >/dev/null && echo "$file"
  done
}

# repeated COUNT FILES...: COUNT of the files, in turn from the first.
repeated() {
  local count=$1 i
  shift
  local files=("$@")
  for ((i = 0; i < count; i++)); do echo "${files[i % ${#files[@]}]}"; done
}
