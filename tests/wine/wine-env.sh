#!/usr/bin/env bash
# The Wine test environment: 32-bit prefixes, virtual displays and wineservers, all kept
# under the build folder so that nothing the installer does can reach the real home folder.
#
# One Wine (a "state": a folder with its prefix, a home folder, its Xvfb and its wineserver)
# is picked by WINE_ENV_STATE, which `test` sets for everything a test runs; without it the
# commands use BUILD/wine, the prefix of tools/run.sh and of runs by hand. Every prefix is a
# copy of one template prefix, booted once (BUILD/wine/template): a copy costs a second or
# two, a boot ten or more.
#
#   wine-env.sh BUILD start [--clean]  create the prefix if needed, start Xvfb and wineserver;
#                                      --clean empties the prefix's Documents folder, where
#                                      the installer puts its files by default
#   wine-env.sh BUILD stop             stop the wineserver (and every program in the prefix)
#                                      and the Xvfb this script started
#   wine-env.sh BUILD run [--locale L] [--own-display] PROG ARGS...
#                                      run a Windows program in the prefix on the virtual
#                                      display (or on $DISPLAY with --own-display) with LANG
#                                      and LC_ALL set to L (Wine needs both to take a locale
#                                      that is not generated); exits with the program's exit
#                                      code, 124 on timeout. Starts the Wine first if it is
#                                      not running.
#   wine-env.sh BUILD test [--slots N] [--own NAME [--dpi N]] -- COMMAND ARGS...
#                                      run one test's COMMAND (a script calling this one, or
#                                      wine-env.sh itself) with a Wine of its own for as long
#                                      as it runs: one of N shared slots, each a prefix with
#                                      its own display, taken whole (ctest's resource "wine"
#                                      names it; without ctest's allocation the first free
#                                      one is locked), or with --own a fresh prefix and
#                                      display for this test alone, removed after a pass,
#                                      with --dpi its display scale set before Wine starts.
#                                      Fails when its Wine cannot start or its display dies
#   wine-env.sh BUILD prepare          make the template prefix if needed and reset the slots
#                                      (the next test in each gets a fresh copy)
#   wine-env.sh BUILD stop-all         stop every Wine of the build: BUILD/wine, slots, own
#   wine-env.sh BUILD user-folder      print the Linux path of the prefix's user folder
#   wine-env.sh BUILD unix-path WPATH  print the Linux path of a Windows path of the prefix
#   wine-env.sh BUILD windows-path LINUX_PATH
#                                      print the Windows path of an absolute Linux path: on C:
#                                      below the prefix's drive_c, else on Z:, which shows the
#                                      whole Linux file system
#   wine-env.sh BUILD map-drive LETTER FOLDER
#                                      make drive LETTER: of the prefix show the Linux FOLDER
#                                      (any folder: a scratch folder, a small tmpfs, a
#                                      read-only mount); a link in the prefix's dosdevices,
#                                      seen by the next path Wine looks up, no restart needed.
#                                      Replaces an earlier mapping of LETTER; C: and Z: are
#                                      the prefix's own and refused
#   wine-env.sh BUILD unmap-drive LETTER
#                                      remove a drive that map-drive made
#   wine-env.sh BUILD dpi N            set the display's DPI of the prefix (96 is 100%, 120 125%,
#                                      144 150%, 192 200%) and restart its wineserver, which
#                                      reads it only at start (a prefix shared by other tests
#                                      must be put back: `test --own NAME --dpi N` needs not)
#   wine-env.sh BUILD restart-server   restart the prefix's wineserver, which reads settings
#                                      such as the system colours only at start
#   wine-env.sh BUILD status           say what is running
#
# WINE_ENV_TIMEOUT bounds each `run` (seconds, default 120); WINE_ENV_DEBUG sets WINEDEBUG
# (default -all: no traces).
set -uo pipefail

die() { echo "wine-env: $*" >&2; exit 2; }

[ $# -ge 2 ] || die "usage: wine-env.sh BUILD start|stop|run|test|prepare|stop-all|user-folder|"\
"unix-path|windows-path|map-drive|unmap-drive|dpi|status ..."
mkdir -p "$1" || die "cannot create $1"
build=$(cd "$1" && pwd)
shift
command=$1
shift

wine_root="$build/wine"
template="$wine_root/template"

# Points the functions below at one Wine's folder.
use_state() {
  state=$1
  prefix="$state/prefix"
  xvfb_pid_file="$state/xvfb.pid"
  display_file="$state/display"
  server_file="$state/wineserver.started"
  # A fresh prefix links Documents, Desktop and the rest to $HOME, and winemenubuilder writes
  # menu entries under $HOME: every Wine process here gets a home folder of its own.
  sandbox_home="$state/home"
}
use_state "${WINE_ENV_STATE:-$wine_root}"

wine_environment() {
  export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=${WINE_ENV_DEBUG:--all}
  # No mono or gecko install prompts, and no desktop menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export HOME="$sandbox_home"
  export XDG_CONFIG_HOME="$sandbox_home/.config" XDG_DATA_HOME="$sandbox_home/.local/share"
  export XDG_CACHE_HOME="$sandbox_home/.cache"
}

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

xvfb_pid() { cat "$xvfb_pid_file" 2>/dev/null; }

our_xvfb_running() {
  local pid
  pid=$(xvfb_pid)
  alive "$pid" && grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null
}

start_xvfb() {
  local n pid _
  for n in $(seq 91 299); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # In a non-interactive shell the background job is no group leader, so setsid runs
    # Xvfb in place and $! is Xvfb's own pid.
    # Large enough for a page at 200%.
    setsid nohup Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp \
      >/dev/null 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 50); do
      if ! alive "$pid"; then break; fi
      # The display is ours only when its lock names our Xvfb: one started beside this one
      # for the same number answers too, until ours gives up.
      if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$pid" ] &&
         DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        echo "$pid" >"$xvfb_pid_file"
        echo ":$n" >"$display_file"
        return 0
      fi
      sleep 0.2
    done
    # Lost a race for this number, or Xvfb is stuck: try the next one. An Xvfb that ended
    # without taking the number cannot start at all.
    alive "$pid" && kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -e "/tmp/.X$n-lock" ] || die "Xvfb does not start (tried display :$n)"
  done
  die "no free display between :91 and :299"
}

# Replace every link of the user folder (to the home folder) with a real folder, so that the
# installer's default destination lands inside the prefix.
seal_user_folders() {
  local user_dir link
  user_dir=$(user_folder)
  [ -d "$user_dir" ] || die "the prefix has no user folder at $user_dir"
  for link in "$user_dir"/*; do
    if [ -L "$link" ]; then
      { rm -f "$link" && mkdir -p "$link"; } || die "cannot replace $link"
    fi
  done
  for link in Documents Desktop Downloads Music Pictures Videos Templates; do
    mkdir -p "$user_dir/$link"
  done
}

user_folder() {
  # Wine names the folder after the login name, not after $USER (empty under some shells).
  echo "$prefix/drive_c/users/$(id -un)"
}

create_prefix() {
  [ -f "$prefix/system.reg" ] && return 0
  rm -rf "$prefix"
  mkdir -p "$state"
  if [ "$state" != "$template" ]; then
    make_template || return 1
    rm -rf "$sandbox_home"
    cp -a "$template/prefix" "$prefix" && cp -a "$template/home" "$sandbox_home" \
      || die "cannot copy the template prefix to $state"
    return 0
  fi
  echo "wine-env: creating the template prefix (takes a few seconds)"
  mkdir -p "$sandbox_home"
  DISPLAY=$(cat "$display_file") timeout 300 wineboot -i >"$state/wineboot.log" 2>&1 </dev/null \
    || die "wineboot -i failed, see $state/wineboot.log"
  # Let every process of the first boot end before the folders are changed.
  timeout 60 wineserver -w >/dev/null 2>&1 </dev/null
}

template_recipe() {
  # What the template is made of: a change here, or another Wine, makes it anew.
  echo "2 $(wine --version 2>/dev/null)"
}

# The prefix every other one is copied from: booted, its user folders sealed, windows
# unmanaged, 96 DPI written out (so that a copy's scale can be set before Wine starts). Made
# once, by whichever caller comes first; the others wait for it.
make_template() {
  local recipe
  recipe=$(template_recipe)
  [ "$(cat "$template/ready" 2>/dev/null)" = "$recipe" ] && return 0
  mkdir -p "$wine_root"
  (
    flock 8 || die "cannot lock $wine_root/template.lock"
    [ "$(cat "$template/ready" 2>/dev/null)" = "$recipe" ] && exit 0
    use_state "$template"
    trap 'stop >/dev/null 2>&1' EXIT
    stop >/dev/null 2>&1
    rm -rf "$template"
    mkdir -p "$template" "$sandbox_home"
    wine_environment
    start_xvfb
    create_prefix || exit 1
    seal_user_folders
    export DISPLAY
    DISPLAY=$(cat "$display_file")
    set_managed N
    write_logpixels 96 || die "cannot write the template's LogPixels"
    timeout 60 wineserver -w >/dev/null 2>&1 </dev/null
    stop >/dev/null
    grep -q '^"Managed"="N"' "$prefix/user.reg" && logpixels_is 96 \
      || die "the template prefix did not take its settings"
    echo "$recipe" >"$template/ready"
  ) 8>"$wine_root/template.lock" || return 1
}

# The LogPixels values of HKCU\Control Panel\Desktop in user.reg, one a line, as dword hex.
desktop_logpixels() {
  awk '/^\[/ { desk = ($0 ~ /^\[Control Panel\\\\Desktop\] /) }
       desk && /^"LogPixels"=dword:/ { sub(/^"LogPixels"=dword:/, ""); print }' "$prefix/user.reg"
}

# True when user.reg holds DPI N as the one LogPixels value of the desktop.
logpixels_is() {
  [ "$(desktop_logpixels)" = "$(printf '%08x' "$1")" ]
}

# Sets the display's DPI of a prefix whose wineserver is not running, in its user.reg.
set_dpi_offline() {
  local hex
  hex=$(printf '%08x' "$1")
  awk -v value="\"LogPixels\"=dword:$hex" '
    /^\[/ { desk = ($0 ~ /^\[Control Panel\\\\Desktop\] /) }
    desk && /^"LogPixels"=/ { $0 = value }
    { print }' "$prefix/user.reg" >"$prefix/user.reg.new" \
    && mv "$prefix/user.reg.new" "$prefix/user.reg" && logpixels_is "$1" \
    || die "cannot set $1 DPI in $prefix/user.reg"
}

# Sets the display's DPI through a running Wine: the wineserver takes it at its next start.
write_logpixels() {
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 </dev/null
}

# Xvfb has no window manager: unmanaged windows get their caption and frame drawn by Wine
# itself, so that screenshots show whole pages. A user's desktop has a window manager.
set_managed() {
  local value=$1
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$value" /f \
    >/dev/null 2>&1 </dev/null
}

# The display scale a start gives the prefix: 96 DPI (100%) unless `test --dpi` asks otherwise.
wanted_dpi=96

start() {
  local clean=0
  [ "${1:-}" = --clean ] && clean=1
  mkdir -p "$state" "$sandbox_home"
  wine_environment
  # Earlier installations would make the next ones write numbered copies.
  if [ $clean = 1 ] && [ -d "$prefix" ]; then
    local documents
    documents="$(user_folder)/Documents"
    # A link (an unsealed prefix) goes, never what it points to.
    if [ -L "$documents" ]; then rm -f "$documents"; else rm -rf "$documents"; fi
  fi
  if our_xvfb_running && [ -f "$server_file" ]; then
    seal_user_folders
    echo "wine-env: already running on $(cat "$display_file")"
    return 0
  fi
  # Leftovers of a run that died: stop them before starting afresh.
  stop >/dev/null 2>&1
  start_xvfb
  create_prefix || die "no prefix in $state"
  seal_user_folders
  # No wineserver runs here, so user.reg is up to date and may be changed directly.
  if ! grep -q '^"Managed"="N"' "$prefix/user.reg"; then
    DISPLAY=$(cat "$display_file") set_managed N
    timeout 60 wineserver -w >/dev/null 2>&1 </dev/null
  fi
  # Also puts 96 back after a DPI test on this prefix that was killed before it could.
  if [ "$(desktop_logpixels | wc -l)" = 1 ]; then
    logpixels_is "$wanted_dpi" || set_dpi_offline "$wanted_dpi"
  elif [ "$wanted_dpi" != 96 ]; then
    DISPLAY=$(cat "$display_file") write_logpixels "$wanted_dpi" || die "cannot set LogPixels"
    timeout 60 wineserver -w >/dev/null 2>&1 </dev/null
  fi
  # wineserver puts itself in the background once its socket is ready.
  DISPLAY=$(cat "$display_file") setsid wineserver -p >/dev/null 2>&1 </dev/null
  # Bring up the prefix's services (and the desktop window) now, with no pipe of any caller
  # attached, so that later runs cannot keep a test's output open through them.
  DISPLAY=$(cat "$display_file") timeout 120 wine wineboot >/dev/null 2>&1 </dev/null \
    || die "wineboot failed in $prefix on display $(cat "$display_file")"
  touch "$server_file"
  echo "wine-env: started on $(cat "$display_file")"
}

# Each wineserver start leaves a folder /tmp/wine-XXXXXX/server-DEV-INODE (the device and
# inode of the prefix, in hex) behind; remove ours once the server is gone.
remove_server_folder() {
  [ -d "$prefix" ] || return 0
  local name folder
  name=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
  for folder in /tmp/wine-*/"$name"; do
    [ -d "$folder" ] || continue
    rm -rf "$folder"
    rmdir "$(dirname "$folder")" 2>/dev/null
  done
}

stop() {
  wine_environment
  if [ -d "$prefix" ]; then
    timeout 30 wineserver -k >/dev/null 2>&1 </dev/null
    timeout 30 wineserver -w >/dev/null 2>&1 </dev/null
  fi
  rm -f "$server_file"
  remove_server_folder
  local pid _
  pid=$(xvfb_pid)
  if our_xvfb_running; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 25); do alive "$pid" || break; sleep 0.2; done
    alive "$pid" && kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$xvfb_pid_file" "$display_file"
  echo "wine-env: stopped"
}

# Starts this Wine if it is not running (its first command in a test made the old way, without
# `test`), saying nothing on standard output, which a caller may be reading.
ensure_running() {
  if ! our_xvfb_running || [ ! -f "$server_file" ] || [ ! -f "$prefix/system.reg" ]; then
    start >/dev/null || die "cannot start Wine in $state"
  fi
}

run() {
  local own_display=0 locale=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --own-display) own_display=1; shift ;;
      # Given to wine alone, through env: bash itself would complain about a locale that
      # is not generated.
      --locale) [ $# -ge 2 ] || die "run: --locale needs a value"; locale=(LANG="$2" LC_ALL="$2"); shift 2 ;;
      *) break ;;
    esac
  done
  [ $# -ge 1 ] || die "run: no program given"
  local display
  if [ $own_display = 1 ]; then
    display=${DISPLAY:-}
    [ -n "$display" ] || die "run --own-display: DISPLAY is not set"
    # The sandbox home hides the user's X authority file.
    export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
  else
    ensure_running
    display=$(cat "$display_file")
  fi
  [ -f "$prefix/system.reg" ] || die "no prefix: run 'wine-env.sh $build start' first"
  wine_environment
  seal_user_folders
  export DISPLAY="$display"
  # A wineserver that a wine command starts by itself, and the services it starts, keep that
  # command's output (a test's pipe) open for as long as they run: when none runs, start them
  # detached first. wineserver exits at once with 2 when one is running. The user's run gets
  # a server that ends with its last program.
  local persistent=-p
  [ $own_display = 1 ] && persistent=
  if setsid wineserver $persistent >/dev/null 2>&1 </dev/null; then
    timeout 120 wine wineboot >/dev/null 2>&1 </dev/null
  fi
  [ $own_display = 1 ] && set_managed Y
  env "${locale[@]}" timeout -k 10 "${WINE_ENV_TIMEOUT:-120}" wine "$@" </dev/null
  local status=$?
  [ $own_display = 1 ] && set_managed N
  return $status
}

# Points wine at this Wine's prefix and display, which must be running.
use_running() {
  our_xvfb_running && [ -f "$server_file" ] || die "not started: run 'wine-env.sh $build start' first"
  wine_environment
  export DISPLAY
  DISPLAY=$(cat "$display_file")
}

restart_server() {
  use_running
  timeout 30 wineserver -k >/dev/null 2>&1 </dev/null
  timeout 30 wineserver -w >/dev/null 2>&1 </dev/null
  setsid wineserver -p >/dev/null 2>&1 </dev/null
  timeout 120 wine wineboot >/dev/null 2>&1 </dev/null
}

set_dpi() {
  [[ "${1:-}" =~ ^[0-9]+$ ]] || die "usage: wine-env.sh BUILD dpi N"
  use_running
  write_logpixels "$1" || die "cannot set LogPixels"
  restart_server
  echo "wine-env: $1 DPI"
}

# Through the prefix's drive links, as Wine itself maps drive letters.
unix_path() {
  local path=${1:-}
  [[ "$path" =~ ^[A-Za-z]: ]] || die "unix-path: not a drive path: $path"
  local drive
  drive=${path:0:1}
  drive=${drive,,}
  ensure_running
  local root
  root=$(readlink -f "$prefix/dosdevices/$drive:") || die "unix-path: no drive $drive: in the prefix"
  local rest=${path:2}
  rest=${rest//\\//}
  echo "${root%/}$rest"
}

# The reverse of unix_path for the prefix's own drives: C: is its drive_c, Z: is /.
windows_path() {
  local path=${1:-} drive_c="$prefix/drive_c"
  [[ "$path" == /* ]] || die "windows-path: not an absolute Linux path: $path"
  if [ "$path" = "$drive_c" ]; then
    path='C:\'
  elif [ "${path#"$drive_c"/}" != "$path" ]; then
    path="C:/${path#"$drive_c"/}"
  else
    path="Z:$path"
  fi
  printf '%s\n' "${path//\//\\}"
}

# Checks a drive letter for map-drive and unmap-drive and prints the path of its link.
drive_link() {
  local letter=${1,,}
  [[ "$letter" =~ ^[a-z]$ ]] || die "not a drive letter: ${1:-}"
  # C: holds the prefix itself and Z: is how Windows programs reach every other Linux path.
  case "$letter" in c|z) die "drive $letter: belongs to the prefix" ;; esac
  [ -f "$prefix/system.reg" ] || die "no prefix: run 'wine-env.sh $build start' first"
  echo "$prefix/dosdevices/$letter:"
}

map_drive() {
  [ $# -eq 2 ] || die "usage: wine-env.sh BUILD map-drive LETTER FOLDER"
  ensure_running
  local link folder
  link=$(drive_link "$1") || exit 2
  [ -d "$2" ] || die "map-drive: no folder $2"
  folder=$(cd "$2" && pwd -P)
  # Only a link is ever replaced, never what a drive holds.
  [ -e "$link" ] && [ ! -L "$link" ] && die "map-drive: $link is not a link"
  ln -sfn "$folder" "$link" || die "map-drive: cannot link $link"
}

unmap_drive() {
  [ $# -eq 1 ] || die "usage: wine-env.sh BUILD unmap-drive LETTER"
  local link
  link=$(drive_link "$1") || exit 2
  [ -e "$link" ] && [ ! -L "$link" ] && die "unmap-drive: $link is not a link"
  rm -f "$link"
}

# The slot a test runs in: the one ctest's resource allocation gave it, else the first free
# one. Held by a lock on descriptor 9 for as long as this script runs; no child gets the
# descriptor, so that a wineserver or display left running cannot keep the slot.
take_slot() {
  local count=$1 id= n
  mkdir -p "$wine_root/slots" || die "cannot create $wine_root/slots"
  if [ "${CTEST_RESOURCE_GROUP_0:-}" = wine ] && [[ "${CTEST_RESOURCE_GROUP_0_WINE:-}" =~ ^id:([0-9]+), ]]; then
    id=${BASH_REMATCH[1]}
    exec 9>"$wine_root/slots/$id.lock" || die "cannot open the lock of slot $id"
    flock 9 || die "cannot lock slot $id"
  else
    while [ -z "$id" ]; do
      for n in $(seq 1 "$count"); do
        exec 9>"$wine_root/slots/$n.lock" || die "cannot open the lock of slot $n"
        if flock -n 9; then id=$n; break; fi
      done
      [ -n "$id" ] || sleep 0.5
    done
  fi
  use_state "$wine_root/slots/$id"
}

test_session() {
  local slots=1 own= dpi=
  while [ $# -gt 0 ]; do
    case "$1" in
      --slots) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || die "test: --slots needs a count"; slots=$2; shift 2 ;;
      --own) [[ "${2:-}" =~ ^[A-Za-z0-9._-]+$ ]] || die "test: --own needs a name of letters, digits, '.', '_' and '-'"
             own=$2; shift 2 ;;
      --dpi) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || die "test: --dpi needs a number"; dpi=$2; shift 2 ;;
      --) shift; break ;;
      *) die "test: unknown option $1" ;;
    esac
  done
  [ $# -ge 1 ] || die "test: no command given"
  [ -z "$dpi" ] || [ -n "$own" ] || die "test: --dpi needs --own: a shared prefix stays at 96 DPI"
  if [ -n "$own" ]; then
    use_state "$wine_root/own/$own"
    stop >/dev/null 2>&1
    rm -rf "$state"
    wanted_dpi=${dpi:-96}
  else
    take_slot "$slots"
  fi
  # The test before in this slot was killed (a time-out): whatever it changed goes with it.
  if [ -f "$state/busy" ]; then
    echo "wine-env: the last test in $state did not end; it starts again from the template"
    stop >/dev/null 2>&1
    rm -rf "$state"
  fi
  mkdir -p "$state" || die "cannot create $state"
  if ! (start) 9>&- >"$state/start.log" 2>&1; then
    cat "$state/start.log"
    echo "FAIL: wine-env: Wine could not start for this test (prefix, display or wineserver in $state)"
    exit 1
  fi
  export WINE_ENV_STATE="$state"
  touch "$state/busy"
  "$@" 9>&-
  local status=$?
  if ! our_xvfb_running; then
    echo "FAIL: wine-env: the test's display $(cat "$display_file" 2>/dev/null) ended while it ran"
    status=1
  fi
  [ $status = 0 ] || wine_processes
  rm -f "$state/busy"
  if [ -n "$own" ]; then
    stop >/dev/null 2>&1
    if [ $status = 0 ]; then rm -rf "$state"; else echo "wine-env: its prefix stays in $state"; fi
  fi
  exit $status
}

# After a failure, the programs still running in this Wine: a hung shell window or a program
# stuck in its start is Wine's state, not the test's, and is told apart only here.
wine_processes() {
  local environ pid found=
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}; pid=${pid%/environ}
    tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "WINEPREFIX=$prefix" || continue
    [ -n "$found" ] || echo "wine-env: still running in $prefix:"
    found=1
    echo "  $(ps -o pid=,etime=,stat=,args= -p "$pid" 2>/dev/null)"
  done
}

# Every Wine of the build: BUILD/wine, the slots and the own prefixes.
other_states() {
  local folder
  for folder in "$wine_root"/slots/*/ "$wine_root"/own/*/; do
    [ -d "$folder" ] && echo "${folder%/}"
  done
}

# Stops the Wines whose folders come on standard input, one a line, all at once.
stop_states() {
  local folder
  while IFS= read -r folder; do
    (use_state "$folder"; stop >/dev/null 2>&1) &
  done
  wait
}

# Stops every Wine of the build at once.
stop_all() {
  { echo "$wine_root"; other_states; } | stop_states
  echo "wine-env: stopped every Wine of $build"
}

# Stopped first, the slots and own prefixes of earlier runs are moved aside and removed in the
# background, so that no test waits for their gigabytes to go.
prepare() {
  make_template || die "cannot make the template prefix in $template"
  local folder discarded="$wine_root/discarded.$$"
  other_states | stop_states
  mkdir -p "$discarded" || die "cannot create $discarded"
  for folder in slots own; do
    [ -d "$wine_root/$folder" ] && { mv "$wine_root/$folder" "$discarded/" || die "cannot move $wine_root/$folder aside"; }
  done
  setsid nice rm -rf "$wine_root"/discarded.* >/dev/null 2>&1 </dev/null &
  # Tests made the old way share BUILD/wine's prefix: earlier installations there would make
  # theirs write numbered copies.
  use_state "$wine_root"
  if [ -d "$(user_folder)/Documents" ] && [ ! -L "$(user_folder)/Documents" ]; then
    rm -rf "$(user_folder)/Documents"
  fi
  echo "wine-env: the template prefix is ready; every slot starts afresh"
}

status() {
  if our_xvfb_running; then
    echo "display $(cat "$display_file") (Xvfb pid $(xvfb_pid))"
  else
    echo "no display"
  fi
  [ -f "$server_file" ] && echo "wineserver started" || echo "no wineserver"
  echo "prefix $prefix"
}

case "$command" in
  start) start "$@" ;;
  stop) stop ;;
  run) run "$@" ;;
  test) test_session "$@" ;;
  prepare) prepare ;;
  stop-all) stop_all ;;
  user-folder) user_folder ;;
  unix-path) unix_path "$@" ;;
  windows-path) windows_path "$@" ;;
  map-drive) map_drive "$@" ;;
  unmap-drive) unmap_drive "$@" ;;
  dpi) set_dpi "$@" ;;
  restart-server) restart_server ;;
  status) status ;;
  *) die "unknown command $command" ;;
esac
