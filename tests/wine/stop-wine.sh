#!/usr/bin/env bash
# Ends the wineserver and the Xvfb that run-wine.sh started for STATE_DIR.
state=$1
if [ -d "$state/wineprefix" ]; then
  WINEPREFIX="$state/wineprefix" wineserver -k 2>/dev/null || true
fi
if [ -f "$state/xvfb.display" ]; then
  read -r _ xvfb_pid < "$state/xvfb.display" || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$state/xvfb.display"
fi
