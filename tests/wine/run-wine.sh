#!/usr/bin/env bash
# Runs one Windows program under Wine for the build's tests:
#   run-wine.sh STATE_DIR PROGRAM.exe [ARGS...]
# STATE_DIR holds the run's own WINEPREFIX and the note of the Xvfb display started for it.
# The first call makes the prefix and starts one persistent wineserver; later calls reuse
# both, so a program starts in a fraction of a second. stop-wine.sh ends them again.
set -euo pipefail

state=$1; shift
mkdir -p "$state"
state=$(cd "$state" && pwd)  # Wine wants an absolute WINEPREFIX
export WINEPREFIX="$state/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here uses them, and the installers would try the network.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

exec 9>"$state/wine.lock"
flock 9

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
    for _ in $(seq 100); do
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
  touch "$WINEPREFIX/.ready"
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
status=0
wine "$@" </dev/null >"$out" 2>&1 || status=$?
cat "$out"
rm -f "$out"
exit "$status"
