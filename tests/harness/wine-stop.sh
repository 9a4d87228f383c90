#!/usr/bin/env bash
# Ends what the harness started for this run root: the shared prefix's server and Xvfb (by PID).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-lib.sh"
vantrel_stop_server "$VANTREL_WINE_ROOT/shared"
pidfile="$VANTREL_WINE_ROOT/xvfb.pid"
if [ -f "$pidfile" ]; then
  kill "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
fi
exit 0
