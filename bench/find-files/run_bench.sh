#!/usr/bin/env bash
# "Find All Files" over a 20,000-file tree under Wine, beside plain find-call walks of the same tree
# in the same process.
#
#   bash bench/find-files/run_bench.sh [WORK_DIR] [RUNS]     (RUNS defaults to 31)
#
# Needs the win64 build of find_files_bench.exe. The tree is made once from a fixed seed in
# WORK_DIR (default /tmp/find-bench) and reused.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/tmp/find-bench}
runs=${2:-31}
win_bin=${VANTREL_WIN_BIN:-$repo/build/win64/bin}
wine_run=$repo/tests/harness/wine-run.sh
# A Wine root of its own: test runs elsewhere on the machine stop the shared prefix's server.
export VANTREL_WINE_ROOT=${VANTREL_WINE_ROOT:-$work/wine}
export VANTREL_DISPLAY=${VANTREL_DISPLAY:-:96}
trap 'VANTREL_WINE_ROOT=$VANTREL_WINE_ROOT "$repo/tests/harness/wine-stop.sh" >/dev/null 2>&1 || true' EXIT

[ -e "$win_bin/find_files_bench.exe" ] || { echo "missing $win_bin/find_files_bench.exe: build the win64 preset first" >&2; exit 1; }

mkdir -p "$work"
if [ ! -f "$work/.tree-ready" ]; then
  rm -rf "$work/tree"
  python3 "$repo/bench/find-files/make_tree.py" "$work/tree"
  touch "$work/.tree-ready"
fi

"$wine_run" "$win_bin/find_files_bench.exe" "Z:$(echo "$work/tree" | tr / '\\')" "$runs"
