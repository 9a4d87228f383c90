#!/usr/bin/env bash
# Runs one Windows program under Wine (the cross-compiling emulator of ctest).
#   VANTREL_FRESH_PREFIX=<name>  run in a fresh copy of the template prefix, removed afterwards
#                                (end-to-end groups that change the machine)
#   VANTREL_KEEP_PREFIX=1        keep that copy for inspection
# Otherwise the program runs in the run root's shared prefix.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-lib.sh"

vantrel_start_xvfb || exit 1
export DISPLAY="$VANTREL_DISPLAY"

# Now and then (about one run in a thousand under load) Wine ends a program with a failure before
# its first line of output: the test never ran. Such a start is retried once; a program that fails
# after writing anything is reported as it is.
run_program() {
  local out rc
  out=$(mktemp)
  wine "$@" >"$out" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    echo "wine-run: $1 ended with $rc before writing anything; starting it again" >&2
    wine "$@" >"$out" 2>&1
    rc=$?
  fi
  cat "$out"
  rm -f "$out"
  return "$rc"
}

if [ -n "${VANTREL_FRESH_PREFIX:-}" ]; then
  pfx="$VANTREL_WINE_ROOT/fresh-$VANTREL_FRESH_PREFIX-$$"
  vantrel_copy_template "$pfx" || exit 1
  vantrel_start_server "$pfx"
  WINEPREFIX="$pfx" run_program "$@"
  rc=$?
  vantrel_stop_server "$pfx"
  if [ -z "${VANTREL_KEEP_PREFIX:-}" ]; then rm -rf "$pfx" "$pfx.lock"; else echo "kept prefix $pfx" >&2; fi
  exit $rc
fi

pfx="$VANTREL_WINE_ROOT/shared"
vantrel_copy_template "$pfx" || exit 1
vantrel_start_server "$pfx"
export WINEPREFIX="$pfx"
run_program "$@"
