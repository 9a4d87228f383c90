#!/usr/bin/env bash
# Extraction benchmark: oru.lib under Wine against CopyFileA of the same tree under Wine and
# against Linux unzip of the same archive. All figures of one report come from one run.
#
#   bash bench/archive/run_bench.sh [WORK_DIR] [RUNS]     (RUNS defaults to 5)
#
# Needs the host and win64 builds (zip_pack, oru.lib, oru_extract.exe, copy_tree.exe). The payload
# trees are made once from a fixed seed in WORK_DIR (default /tmp/oru-bench, ~1.3 GiB) and reused.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/tmp/oru-bench}
runs=${2:-5}
host_bin=${VANTREL_HOST_BIN:-$repo/build/host/bin}
win_bin=${VANTREL_WIN_BIN:-$repo/build/win64/bin}
wine_run=$repo/tests/harness/wine-run.sh
# A Wine root of its own: test runs elsewhere on the machine stop the shared prefix's server.
export VANTREL_WINE_ROOT=${VANTREL_WINE_ROOT:-$work/wine}
export VANTREL_DISPLAY=${VANTREL_DISPLAY:-:97}
trap 'VANTREL_WINE_ROOT=$VANTREL_WINE_ROOT "$repo/tests/harness/wine-stop.sh" >/dev/null 2>&1 || true' EXIT

for f in "$host_bin/zip_pack" "$win_bin/oru.lib" "$win_bin/oru_extract.exe" "$win_bin/copy_tree.exe"; do
  [ -e "$f" ] || { echo "missing $f: build the host and win64 presets first" >&2; exit 1; }
done
command -v unzip >/dev/null || { echo "unzip is not installed" >&2; exit 1; }

mkdir -p "$work"
if [ ! -f "$work/.payload-ready" ]; then
  rm -rf "$work/tree"
  python3 "$repo/bench/archive/make_payload.py" "$work/tree"
  touch "$work/.payload-ready"
fi
for set in S L; do
  [ -f "$work/$set.zip" ] || "$host_bin/zip_pack" "$work/$set.zip" "$work/tree/$set"
done

win() { echo "Z:$(echo "$1" | tr / '\\')"; }


median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Warm up: start the Wine server and load every file into the page cache once.
"$wine_run" "$win_bin/copy_tree.exe" "$(win "$work/tree/S")" "$(win "$work/warm")" >/dev/null
rm -rf "$work/warm"
cat "$work"/*.zip >/dev/null

# The tools take turns within each run, so that load from elsewhere on the machine falls on all
# three alike.
declare -A result times peaks
for set in S L; do
  for run in $(seq "$runs"); do
    for tool in copy oru unzip; do
      rm -rf "$work/out"
      sync
      case $tool in
        copy) cmd=("$wine_run" "$win_bin/copy_tree.exe" "$(win "$work/tree/$set")" "$(win "$work/out")") ;;
        oru) cmd=("$wine_run" "$win_bin/oru_extract.exe" "$(win "$work/$set.zip")" "$(win "$work/out")") ;;
        unzip) cmd=(unzip -qo "$work/$set.zip" -d "$work/out") ;;
      esac
      log=$(mktemp)
      /usr/bin/time -f "TIME %e %M" -o "$log.time" "${cmd[@]}" >"$log" 2>&1 || { cat "$log" "$log.time"; exit 1; }
      read -r _ wall peak <"$log.time"
      own=$(grep -oE '[0-9]+\.[0-9]+ s' "$log" | head -1 | cut -d' ' -f1 || true)
      times[$set.$tool]+="${own:-$wall} "
      peaks[$set.$tool]+="$peak "
      rm -f "$log" "$log.time"
      if [ "$run" = 1 ]; then
        diff -rq "$work/tree/$set" "$work/out" >/dev/null || { echo "$tool output differs from the tree ($set)" >&2; exit 1; }
      fi
    done
  done
  for tool in copy oru unzip; do
    result[$set.$tool]=$(printf '%s\n' ${times[$set.$tool]} | median)
    result[$set.$tool.peak]=$(printf '%s\n' ${peaks[$set.$tool]} | sort -g | tail -1)
  done
done
rm -rf "$work/out"

printf '\n%-4s %12s %12s %12s %9s %9s %14s\n' set "CopyFileA s" "oru.lib s" "unzip s" "oru/copy" "target" "oru peak RSS"
for set in S L; do
  target=1.0
  [ "$set" = L ] && target=2.5
  ratio=$(awk -v a="${result[$set.oru]}" -v b="${result[$set.copy]}" 'BEGIN {printf "%.2f", a / b}')
  printf '%-4s %12s %12s %12s %9s %9s %11s KiB\n' "$set" "${result[$set.copy]}" "${result[$set.oru]}" \
    "${result[$set.unzip]}" "${ratio}x" "${target}x" "${result[$set.oru.peak]}"
done
echo "(median of $runs runs; Windows times from each program's own clock, unzip wall time; warm page cache)"
