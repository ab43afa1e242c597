#!/usr/bin/env bash
# Runs one Windows program under Wine for the build's tests and the demo:
#   run-wine.sh [--drive L:DIR]... STATE_DIR PROGRAM.exe [ARGS...]
# STATE_DIR holds the run's own WINEPREFIX and the note of the Xvfb display started for it.
# The first call makes the prefix and starts one persistent wineserver; later calls reuse
# both, so a program starts in a fraction of a second. stop-wine.sh ends them again.
#
# The prefix is a sandbox. A new Wine prefix links the profile's Desktop, Documents,
# Downloads, ... to $HOME and maps Z: to /, so a Windows program that deletes the wrong
# folder would delete the machine's own files. Here the profile folders are real folders
# inside the prefix, no drive reaches /, and each --drive maps one host folder that the
# programs need (the build folder, a kit) to a letter of its own; a test may give a folder
# inside the prefix a letter of its own too (tests/common/FolderLink.h). Before every program the
# prefix is checked again, and the runner refuses to start anything when a link in it leads
# out to a host folder that was not given with --drive.
set -euo pipefail
# A step that fails says so: a test that fails with no output of its own points here.
trap 'echo "run-wine.sh: line $LINENO failed with status $?" >&2' ERR

drives=()
while [ "${1:-}" = "--drive" ]; do
  drives+=("$2"); shift 2
done
if [ $# -lt 2 ]; then
  echo "usage: run-wine.sh [--drive L:DIR]... STATE_DIR PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

state=$1; shift
mkdir -p "$state"
state=$(cd "$state" && pwd)  # Wine wants an absolute WINEPREFIX
export WINEPREFIX="$state/wineprefix"
export WINEARCH=win32
# Wine names the profile folder after $USER, and "wine" when it is unset (as in some CI and
# tool shells): a prefix made under one name and used under the other has two profiles, and
# the shell's folders no longer match the profile list.
export USER="${USER:-$(id -un)}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here uses them, and the installers would try the network. No menu
# builder: it would write .desktop files and icons into the real $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

exec 9>"$state/wine.lock"
flock 9

# The drive letter of a --drive mapping ("Y:/dir" gives "y").
drive_letter() { printf '%s' "${1%%:*}" | tr 'A-Z' 'a-z'; }

# Replaces every link below the profile folders with an empty real folder, and every drive
# but C: with nothing. Only links are removed: what a link pointed to is never entered.
make_sandbox() {
  local link
  while IFS= read -r -d '' link; do
    rm -f -- "$link"
    mkdir -p -- "$link"
  done < <(find "$WINEPREFIX/drive_c/users" -type l -print0 2>/dev/null)
  for link in "$WINEPREFIX"/dosdevices/*; do
    [ -L "$link" ] || continue
    case $(basename "$link") in c:) ;; *) rm -f -- "$link" ;; esac
  done
}

# Maps the --drive folders and only those: a letter that names another folder is pointed at
# the new one, and a drive that this call does not name is taken away, unless it leads to a
# folder inside the prefix: a test makes such a drive for itself while other programs start
# beside it, and it reaches nothing of the machine.
map_drives() {
  local mapping letter dir link wanted prefix
  prefix=$(cd "$WINEPREFIX" && pwd -P)
  for link in "$WINEPREFIX"/dosdevices/?:; do
    [ -L "$link" ] || continue
    letter=$(basename "$link"); letter=${letter%:}
    [ "$letter" = c ] && continue
    case $(readlink -f -- "$link" 2>/dev/null || true) in "$prefix"/*) continue ;; esac
    wanted=false
    for mapping in ${drives[@]+"${drives[@]}"}; do
      [ "$(drive_letter "$mapping")" = "$letter" ] && wanted=true
    done
    $wanted || rm -f -- "$link"
  done
  for mapping in ${drives[@]+"${drives[@]}"}; do
    letter=$(drive_letter "$mapping")
    dir=${mapping#*:}
    case $letter in [a-b]|[d-z]) ;; *) echo "run-wine.sh: bad drive letter in $mapping" >&2; exit 2 ;; esac
    # A folder that is not there (no shared corpus on this machine) is not mapped.
    [ -d "$dir" ] || continue
    dir=$(cd "$dir" && pwd -P)
    if [ "$(readlink "$WINEPREFIX/dosdevices/$letter:" 2>/dev/null)" != "$dir" ]; then
      ln -sfn -- "$dir" "$WINEPREFIX/dosdevices/$letter:"
    fi
  done
}

# Lists each link in the prefix whose target lies outside it, other than the mapped drives
# and device nodes (Wine's COM and LPT ports). Wine's own start-up may put links back (a
# newer Wine updating the prefix does), so this runs before every program.
links_out() {
  local prefix link target
  prefix=$(cd "$WINEPREFIX" && pwd -P)
  while IFS= read -r -d '' link; do
    target=$(readlink -f -- "$link" 2>/dev/null || true)
    # Tests make and remove links of their own while this looks; one that is gone is no leak.
    [ -L "$link" ] || continue
    case $target in "$prefix"|"$prefix"/*) continue ;; esac
    [ -c "$target" ] && continue
    if [ "$(dirname "$link")" = "$prefix/dosdevices" ]; then
      local mapping allowed=false
      for mapping in ${drives[@]+"${drives[@]}"}; do
        [ "$(drive_letter "$mapping"):" = "$(basename "$link")" ] && allowed=true
      done
      $allowed && continue
    fi
    printf '%s -> %s\n' "${link#"$prefix"/}" "${target:-?}"
  done < <(find "$prefix" -type l -print0 2>/dev/null)
  return 0
}

if [ -z "${DISPLAY:-}" ]; then
  display=""
  if [ -f "$state/xvfb.display" ]; then
    read -r display xvfb_pid < "$state/xvfb.display" || true
    if ! kill -0 "${xvfb_pid:-0}" 2>/dev/null; then display=""; fi
  fi
  if [ -z "$display" ]; then
    # -displayfd picks a free display number and writes it once the server is ready.
    rm -f "$state/xvfb.fd"
    setsid Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp -noreset \
      8>"$state/xvfb.fd" 9>&- </dev/null >"$state/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Up to a minute, as the driver waits for a window: a loaded machine starts it slowly.
    for _ in $(seq 600); do
      [ -s "$state/xvfb.fd" ] && break
      sleep 0.1
    done
    display=":$(tr -d '\n' < "$state/xvfb.fd")"
    echo "$display $xvfb_pid" > "$state/xvfb.display"
  fi
  export DISPLAY="$display"
fi

if [ ! -f "$WINEPREFIX/.ready" ]; then
  wineboot -i >"$state/wineboot.log" 2>&1 9>&- || true
  wineserver -w
  make_sandbox
  touch "$WINEPREFIX/.ready" "$WINEPREFIX/.sandboxed"
fi
# A prefix made before the runner kept its sandbox is made one once.
if [ ! -f "$WINEPREFIX/.sandboxed" ]; then
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
  make_sandbox
  touch "$WINEPREFIX/.sandboxed"
fi
map_drives
leaks=$(links_out)
if [ -n "$leaks" ]; then
  {
    echo "run-wine.sh: refusing to run: the prefix $WINEPREFIX links out of itself:"
    printf '%s\n' "$leaks" | sed 's/^/  /'
  } >&2
  exit 3
fi
# Xvfb runs no window manager, so Wine places, frames and hides the windows itself. Left
# "managed", each hidden window waits 2 s for a window manager to withdraw it, and windows
# show without frame or caption in screenshots.
if [ ! -f "$WINEPREFIX/.unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 9>&- || true
  touch "$WINEPREFIX/.unmanaged"
fi
# -p keeps the server alive between programs; a second one for the same prefix just exits.
wineserver -p </dev/null >/dev/null 2>&1 9>&- || true

flock -u 9
exec 9>&-

# Wine's helper processes (services, the desktop window) outlive the program and inherit its
# output; if that were CTest's pipe, CTest would wait for them. So the program writes to a
# file of its own, shown when it has ended.
out=$(mktemp "$state/out.XXXXXX")
run_program() {
  status=0
  wine "$@" </dev/null >"$out" 2>&1 || status=$?
  cat "$out"
}
run_program "$@"
# A Windows program that crashes ends with its exception code (0xC0000005 reads as 5 here);
# a status of 128 and a signal means the Unix process of Wine itself was killed. Seen once in
# hundreds of runs on a loaded machine, as a segmentation fault after the program had printed
# all it had to say. That is Wine's fault, not the program's, so the program runs once more;
# a crash that comes back is reported with the second run's status.
case $status in
  134|135|139)
    echo "run-wine.sh: Wine itself was killed by signal $((status - 128)) running $1; running it once more" >&2
    run_program "$@"
    ;;
esac
rm -f "$out"
exit "$status"
