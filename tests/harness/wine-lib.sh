# Shared by the Wine harness scripts (sourced, bash).
#
# One template prefix is made per run root (wineboot -i, ~8 s) and never used directly. Ordinary
# Windows unit tests share a copy of it ("shared"); end-to-end groups that change the machine get a
# fresh copy each (~1.5 s), removed when they end.
#
# Every prefix gets a persistent wineserver and Wine's system processes started with /dev/null stdio
# before any test program runs: otherwise services.exe and friends inherit ctest's pipes and ctest
# waits for them forever.

: "${VANTREL_WINE_ROOT:=/tmp/vantrel-wine-$(id -u)}"
: "${VANTREL_DISPLAY:=:93}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No add-on installer dialogs (no Gecko, no Mono) in any prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;appwiz.cpl=d}"

vantrel_lock() { # lockfile command...
  local lock=$1; shift
  mkdir -p "$(dirname "$lock")"
  flock -o "$lock" "$@"
}

vantrel_make_template() {
  mkdir -p "$VANTREL_WINE_ROOT"
  vantrel_lock "$VANTREL_WINE_ROOT/.template.lock" bash -c '
    t="$1/template"
    [ -f "$t/.vantrel-ready" ] && exit 0
    rm -rf "$t"
    WINEPREFIX="$t" wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot -i failed" >&2; exit 1; }
    WINEPREFIX="$t" wineserver -w </dev/null >/dev/null 2>&1
    touch "$t/.vantrel-ready"' _ "$VANTREL_WINE_ROOT"
}

# Copies the template to $1 unless it is already a ready prefix.
vantrel_copy_template() {
  local dst=$1
  vantrel_make_template || return 1
  vantrel_lock "$dst.lock" bash -c '
    [ -f "$2/.vantrel-ready" ] && exit 0
    rm -rf "$2" && cp -a "$1/template" "$2.tmp" && mv "$2.tmp" "$2"' _ "$VANTREL_WINE_ROOT" "$dst"
}

vantrel_start_xvfb() {
  vantrel_lock "$VANTREL_WINE_ROOT/.xvfb.lock" bash -c '
    pidfile="$1/xvfb.pid"
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
    n=${2#:}
    setsid Xvfb "$2" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && exit 0; sleep 0.1; done
    echo "Xvfb did not start on $2" >&2; exit 1' _ "$VANTREL_WINE_ROOT" "$VANTREL_DISPLAY"
}

# Starts the persistent server and the system processes of prefix $1 (idempotent).
vantrel_start_server() {
  local pfx=$1
  vantrel_lock "$pfx.lock" bash -c '
    export WINEPREFIX="$1"
    if wineserver -p </dev/null >/dev/null 2>&1; then
      setsid wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    fi
    exit 0' _ "$pfx"
}

vantrel_stop_server() {
  WINEPREFIX="$1" wineserver -k </dev/null >/dev/null 2>&1 || true
}
