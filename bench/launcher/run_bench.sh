#!/usr/bin/env bash
# Launcher start-up benchmark under Wine: setup.exe /s over a payload of 2,000 files (1-64 KiB in
# 40 folders, half compressible, half random, fixed seed) against a plain CopyFileA copy of the
# same tree (copy_tree.exe). Two figures:
#   - whole process, with hyperfine: setup.exe /s (its script only ends) vs copy_tree.exe;
#   - time from process creation to the call into the script engine, noted by a stub whose engine
#     returns at once (launcher_bench_stub.exe), vs copy_tree's own time for the copy.
#
#   bash bench/launcher/run_bench.sh [WORK_DIR] [RUNS]     (RUNS defaults to 10)
#
# Needs the win64 build (setup.exe, oru.lib, vantrel-build.exe, launcher_bench_stub.exe,
# copy_tree.exe) and hyperfine.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/tmp/launcher-bench}
runs=${2:-10}
win_bin=${VANTREL_WIN_BIN:-$repo/build/win64/bin}
wine_run=$repo/tests/harness/wine-run.sh
# A Wine root of its own: test runs elsewhere on the machine stop the shared prefix's server.
export VANTREL_WINE_ROOT=${VANTREL_WINE_ROOT:-$work/wine}
export VANTREL_DISPLAY=${VANTREL_DISPLAY:-:96}
trap 'VANTREL_WINE_ROOT=$VANTREL_WINE_ROOT "$repo/tests/harness/wine-stop.sh" >/dev/null 2>&1 || true' EXIT

for f in setup.exe oru.lib vantrel-build.exe launcher_bench_stub.exe copy_tree.exe; do
  [ -e "$win_bin/$f" ] || { echo "missing $win_bin/$f: build the win64 preset first" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

win() { echo "Z:$(echo "$1" | tr / '\\')"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

mkdir -p "$work"
if [ ! -f "$work/.tree-ready" ]; then
  rm -rf "$work/project"
  mkdir -p "$work/project"
  python3 "$repo/bench/launcher/make_tree.py" "$work/project/payload"
  printf 'title: Launcher Benchmark\ncommand: Set Variable\n| DONE\n| TRUE\n' >"$work/project/bench.vsc"
  touch "$work/.tree-ready"
fi
for stub in setup launcher_bench_stub; do
  rm -rf "$work/$stub"
  "$wine_run" "$win_bin/vantrel-build.exe" "$(win "$work/project")" -o "$(win "$work/$stub")" \
    --stub "$(win "$win_bin/$stub.exe")" --archive-library "$(win "$win_bin/oru.lib")" >/dev/null
done

# Warm up the server and the page cache.
"$wine_run" "$win_bin/copy_tree.exe" "$(win "$work/project/payload")" "$(win "$work/out")" >/dev/null
rm -rf "$work/out"
"$wine_run" "$work/setup/setup.exe" /s

hyperfine --runs "$runs" --warmup 1 --export-json "$work/hyperfine.json" \
  --prepare "rm -rf '$work/out'" \
  -n "setup.exe /s" "'$wine_run' '$work/setup/setup.exe' /s" \
  -n "copy_tree.exe" "'$wine_run' '$win_bin/copy_tree.exe' '$(win "$work/project/payload")' '$(win "$work/out")'"
rm -rf "$work/out"

# Time to the call into the script engine, and copy_tree's own time, taking turns.
rm -f "$work/launcher_bench_stub/time-to-engine.txt"
copies=()
for _ in $(seq "$runs"); do
  "$wine_run" "$work/launcher_bench_stub/setup.exe" /s
  rm -rf "$work/out"
  own=$("$wine_run" "$win_bin/copy_tree.exe" "$(win "$work/project/payload")" "$(win "$work/out")" |
        grep -oE '[0-9]+\.[0-9]+' | head -1)
  copies+=("$own")
  rm -rf "$work/out"
done
engine=$(tr -d '\r' <"$work/launcher_bench_stub/time-to-engine.txt" | median)
copy=$(printf '%s\n' "${copies[@]}" | median)
read -r whole_setup whole_copy < <(python3 -c "
import json; r = json.load(open('$work/hyperfine.json'))['results']
print(r[0]['median'], r[1]['median'])")

printf '\n%-48s %10s\n' "median of $runs runs" seconds
printf '%-48s %10.3f\n' "setup.exe /s, whole process" "$whole_setup"
printf '%-48s %10.3f\n' "copy_tree.exe, whole process" "$whole_copy"
printf '%-48s %10.2f\n' "ratio (whole process)" "$(python3 -c "print($whole_setup / $whole_copy)")"
printf '%-48s %10.3f\n' "setup.exe: process creation to script engine" "$engine"
printf '%-48s %10.3f\n' "copy_tree.exe: the copy itself" "$copy"
printf '%-48s %10.2f\n' "ratio (to the engine call / copy)" "$(python3 -c "print($engine / $copy)")"

# Where one run's time goes: the launcher's log lines with the seconds since process creation.
"$wine_run" "$work/launcher_bench_stub/setup.exe" /s "/trace=$(win "$work/trace.txt")"
echo
echo "one run, step by step (seconds since process creation):"
tr -d '\r' <"$work/trace.txt"
