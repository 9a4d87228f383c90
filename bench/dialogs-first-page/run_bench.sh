#!/usr/bin/env bash
# First-page benchmark under Wine: the time from process creation until the first wizard page is on
# screen and drawn, for setup.exe showing the standard wizard (examples/wizard: the launcher
# unpacks the payload, loads all six page definitions, runs the script up to the first "Display
# Dialog") against a plain Win32 program that shows one dialog of the same size from its resources
# (one_dialog.exe). first_page_probe.exe starts each program, polls for the page, then presses Next.
# Both run inside a Wine virtual desktop (no 2 s delay per hidden window), taking turns.
#
#   bash bench/dialogs-first-page/run_bench.sh [WORK_DIR] [RUNS]     (RUNS defaults to 10)
#
# Needs the win64 build (setup.exe, oru.lib, one_dialog.exe, first_page_probe.exe) and the host
# build's vantrel-build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/tmp/first-page-bench}
runs=${2:-10}
win_bin=${VANTREL_WIN_BIN:-$repo/build/win64/bin}
builder=${VANTREL_BUILDER:-$repo/build/host/bin/vantrel-build}
wine_run=$repo/tests/harness/wine-run.sh
# A Wine root of its own: test runs elsewhere on the machine stop the shared prefix's server.
export VANTREL_WINE_ROOT=${VANTREL_WINE_ROOT:-$work/wine}
export VANTREL_DISPLAY=${VANTREL_DISPLAY:-:95}
trap 'VANTREL_WINE_ROOT=$VANTREL_WINE_ROOT "$repo/tests/harness/wine-stop.sh" >/dev/null 2>&1 || true' EXIT

for f in setup.exe oru.lib one_dialog.exe first_page_probe.exe; do
  [ -e "$win_bin/$f" ] || { echo "missing $win_bin/$f: build the win64 preset first" >&2; exit 1; }
done
[ -x "$builder" ] || { echo "missing $builder: build vantrel-build in the host preset first" >&2; exit 1; }

win() { echo "Z:$(echo "$1" | tr / '\\')"; }
median() { tr -d '\r' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The standard wizard's pages; the script shows the welcome page and ends when it is left, but the
# launcher loads every page the script names before the first command, as in a real setup.
rm -rf "$work/project" "$work/setup"
mkdir -p "$work/project/payload"
cp "$repo"/examples/wizard/payload/* "$work/project/payload/"
{
  printf 'title: Bench Dialog\n'
  printf 'command: Display Dialog\n| welcome\n| BUTTON\n| TRUE\n|\n|\n|\n'
  printf 'command: Terminate with Exit Code\n| 0\n'
  for page in license folder ready progress finish; do
    printf 'command: Display Dialog\n| %s\n| BUTTON\n| TRUE\n|\n|\n|\n' "$page"
  done
} >"$work/project/bench.vsc"
"$builder" "$work/project" -o "$work/setup" --stub "$win_bin/setup.exe" --archive-library "$win_bin/oru.lib" >/dev/null

caption="Bench Dialog Setup - Welcome"
probe() { # out-file program
  "$wine_run" explorer /desktop=first-page,1024x768 "$(win "$win_bin/first_page_probe.exe")" "$(win "$1")" \
    "$caption" "&Next >" "$(win "$2")" >/dev/null 2>&1
}

# Warm up the server, the page cache and both programs.
rm -f "$work"/*.txt
probe "$work/warm.txt" "$work/setup/setup.exe"
probe "$work/warm.txt" "$win_bin/one_dialog.exe"
for _ in $(seq "$runs"); do
  probe "$work/setup.txt" "$work/setup/setup.exe"
  probe "$work/dialog.txt" "$win_bin/one_dialog.exe"
done
for f in setup dialog; do
  n=$(grep -c . "$work/$f.txt" || true)
  [ "$n" -eq "$runs" ] || { echo "only $n of $runs runs of $f saw the page" >&2; exit 1; }
done
setup=$(median <"$work/setup.txt")
dialog=$(median <"$work/dialog.txt")

printf '\n%-52s %10s\n' "median of $runs runs, process creation to page drawn" seconds
printf '%-52s %10.3f\n' "setup.exe, standard wizard (welcome page)" "$setup"
printf '%-52s %10.3f\n' "one_dialog.exe, plain Win32 dialog" "$dialog"
printf '%-52s %10.2f\n' "ratio" "$(python3 -c "print($setup / $dialog)")"
printf 'runs: setup.exe %s\n      one_dialog.exe %s\n' "$(tr -d '\r' <"$work/setup.txt" | sort -g | tr '\n' ' ')" \
  "$(tr -d '\r' <"$work/dialog.txt" | sort -g | tr '\n' ' ')"
