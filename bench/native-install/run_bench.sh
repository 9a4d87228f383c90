#!/usr/bin/env bash
# Native install benchmark: the Vantrel setup installing and uninstalling a tree from its data
# folder under Wine, beside the same tree copied with CopyFileA and deleted file by file, installed
# and uninstalled by an NSIS installer, and by msiexec with a wixl package. All figures of one
# report come from one run.
#
#   bash bench/native-install/run_bench.sh
#
# Environment: SCALE (default 1: S = 2,000 files of 1-64 KiB, L = 20 files of 20-100 MiB; 0.05 for a
# quick check), RUNS (default 3), SETS (default "S L"), WORK (default /tmp/native-install-bench),
# VANTREL_HOST_BIN, VANTREL_WIN_BIN (the host and win64 bin folders of this checkout), VANTREL_LOG
# (set: the Vantrel runs write their diagnostic logs into WORK).
#
# Needs the host build (vantrel-build) and the win64 build (setup.exe, oru.lib, tree_ops.exe);
# install-tools.sh beside this script installs NSIS, wixl and hyperfine when they are missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
scale=${SCALE:-1}
runs=${RUNS:-3}
sets=${SETS:-S L}
work=${WORK:-/tmp/native-install-bench}
host_bin=${VANTREL_HOST_BIN:-$repo/build/host/bin}
win_bin=${VANTREL_WIN_BIN:-$repo/build/win64/bin}
wine_run=$repo/tests/harness/wine-run.sh
# The diagnostic log (/l=) only when asked for: the other installers run without theirs, and each
# of its lines is an open, a write and a close of the file.
log_switch=${VANTREL_LOG:-}
# A Wine root of its own: test runs elsewhere on the machine stop the shared prefix's server.
export VANTREL_WINE_ROOT=${VANTREL_WINE_ROOT:-$work/wine}
export VANTREL_DISPLAY=${VANTREL_DISPLAY:-:96}
trap '"$repo/tests/harness/wine-stop.sh" >/dev/null 2>&1 || true' EXIT

die() { echo "run_bench: $*" >&2; exit 1; }
for f in "$host_bin/vantrel-build" "$win_bin/setup.exe" "$win_bin/oru.lib" "$win_bin/tree_ops.exe"; do
  [ -e "$f" ] || die "missing $f: build the host and win64 presets first"
done
bash "$here/install-tools.sh" || die "cannot install the benchmark's tools"

data=$work/scale-$scale
mkdir -p "$data"
win() { echo "Z:$(echo "$1" | tr / '\\')"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# --- inputs, made once per scale ---------------------------------------------------------------
if [ ! -f "$data/.trees-ready" ]; then
  rm -rf "$data/trees"
  python3 "$here/make_trees.py" "$data/trees" "$scale" || die "cannot make the trees"
  touch "$data/.trees-ready"
fi
vantrel_ok=1
for set in $sets; do
  tree=$data/trees/$set
  [ -f "$data/$set-nsis.exe" ] || makensis -V1 -DSET="$set" -DOUT="$data/$set-nsis.exe" -DTREE="$tree" \
    "$here/bench.nsi" || die "makensis failed ($set)"
  if [ ! -f "$data/$set.msi" ]; then
    (cd "$data/trees" && find "$set" -type f | sort |
      wixl-heat -p "$set/" --directory-ref INSTALLDIR --component-group Tree --var var.SourceDir) \
      >"$data/$set-files.wxs" || die "wixl-heat failed ($set)"
    # wixl takes sources relative to the folder it runs in.
    (cd "$data/trees" && wixl -D SourceDir="$set" -D Set="$set" -D UpgradeCode="{6D1F4B0E-9A53-4C71-8E2A-0B3C5D7E9F1$([ "$set" = S ] && echo 0 || echo 1)}" \
      -o "$data/$set.msi" "$here/bench.wxs" "$data/$set-files.wxs") || die "wixl failed ($set)"
  fi
  # The Vantrel setups: one installs the tree with an "Install Files" file list, the other (same
  # product and revision) uninstalls it from the undo log.
  for kind in install uninstall; do
    project=$data/vantrel-$set-$kind
    if [ ! -f "$project/.built" ]; then
      rm -rf "$project"
      mkdir -p "$project/payload"
      cp "$here/bench-$kind.vsc" "$project/bench.vsc"
      [ "$kind" = install ] && ln -s "$tree" "$project/data"
      if "$host_bin/vantrel-build" "$project" -o "$project/setup" --stub "$win_bin/setup.exe" \
        --archive-library "$win_bin/oru.lib" >"$project/build.log" 2>&1; then
        touch "$project/.built"
      else
        echo "Vantrel setup ($set, $kind) did not build:" >&2
        cat "$project/build.log" >&2
        vantrel_ok=0
      fi
    fi
  done
done

# --- one measured run --------------------------------------------------------------------------
# Runs the command under /usr/bin/time; sets wall, own (the program's own clock when it prints
# one), peak (KiB) and rc. Output goes to $log.
log=$work/last-run.log
measure() {
  /usr/bin/time -f "TIME %e %M" -o "$log.time" "$@" >"$log" 2>&1
  rc=$?
  read -r _ wall peak < <(grep '^TIME' "$log.time")
  own=$(grep -oE '[0-9]+\.[0-9]+ s' "$log" | head -1 | cut -d' ' -f1)
}

files_left() { [ -d "$1" ] && find "$1" -type f ! -name uninstall.exe | wc -l || echo 0; }

# Start the Wine server before the first measured run.
"$wine_run" "$win_bin/tree_ops.exe" start >/dev/null 2>&1

declare -A times owns peaks failed
# "start" is an empty program: what starting one under Wine costs, taken out of every wall time.
tools="start copy delete nsis-install nsis-uninstall msi-install msi-uninstall vantrel-install vantrel-uninstall"
for set in $sets; do
  tree=$data/trees/$set
  cat $(find "$tree" -type f) >/dev/null  # warm page cache
  for run in $(seq "$runs"); do
    for tool in $tools; do
      out=$work/out-${tool%-*}
      [ "$tool" = delete ] && out=$work/out-copy
      case $tool in
        start)
          measure "$wine_run" "$win_bin/tree_ops.exe" start ;;
        copy)
          rm -rf "$out"; sync
          measure "$wine_run" "$win_bin/tree_ops.exe" copy "$(win "$tree")" "$(win "$out")" ;;
        delete)
          measure "$wine_run" "$win_bin/tree_ops.exe" delete "$(win "$out")" ;;
        nsis-install)
          rm -rf "$out"; sync
          measure "$wine_run" "$data/$set-nsis.exe" /S "/D=$(win "$out")" ;;
        nsis-uninstall)
          measure "$wine_run" "$out/uninstall.exe" /S "_?=$(win "$out")" ;;
        msi-install)
          rm -rf "$out"; sync
          measure "$wine_run" msiexec /i "$(win "$data/$set.msi")" /qn "INSTALLDIR=$(win "$out")" ;;
        msi-uninstall)
          # Wine's installer does not find the folder of the install by itself: name it again.
          measure "$wine_run" msiexec /x "$(win "$data/$set.msi")" /qn "INSTALLDIR=$(win "$out")" ;;
        vantrel-install)
          rm -rf "$out"; sync
          if [ "$vantrel_ok" = 0 ]; then failed[$set.$tool]="setup not built"; continue; fi
          measure "$wine_run" "$data/vantrel-$set-install/setup/setup.exe" /s ${log_switch:+"/l=$(win "$work/vantrel-install.log")"} \
            "TARGETDIR=$(win "$out")" ;;
        vantrel-uninstall)
          if [ "$vantrel_ok" = 0 ]; then failed[$set.$tool]="setup not built"; continue; fi
          measure "$wine_run" "$data/vantrel-$set-uninstall/setup/setup.exe" /s ${log_switch:+"/l=$(win "$work/vantrel-uninstall.log")"} ;;
      esac
      # Check what each tool did, and record a failure instead of a time.
      why=""
      if [ "$tool" = start ]; then
        why=""
      elif [ "$rc" != 0 ]; then
        # Wine hands on the low 8 bits of a Windows exit code.
        case $rc in
          67) why="exit code 1603 (ERROR)" ;;
          66) why="exit code 1602 (CANCEL)" ;;
          194) why="exit code 3010 (REBOOT)" ;;
          *) why="exit code $rc" ;;
        esac
      elif [[ ($tool == *install && $tool != *uninstall) || $tool == copy ]]; then
        diff -rq -x uninstall.exe "$tree" "$out" >/dev/null 2>&1 || why="installed tree differs from the source"
      else
        [ "$(files_left "$out")" = 0 ] || why="$(files_left "$out") files left"
      fi
      if [ -n "$why" ]; then
        failed[$set.$tool]=$why
        [[ $tool == vantrel-* ]] || { cat "$log" >&2; die "$tool failed on $set: $why"; }
        continue
      fi
      times[$set.$tool]+="$wall "
      [ -n "$own" ] && [ "$tool" != start ] && owns[$set.$tool]+="$own "
      peaks[$set.$tool]+="$peak "
    done
    rm -rf "$work"/out-*
  done
done

# --- report ------------------------------------------------------------------------------------
# net: the median wall time less the median start cost of the same set, so that installers, which
# are whole programs, and the yardsticks compare alike.
printf '\nscale %s, %s runs\n' "$scale" "$runs"
printf '%-4s %-18s %9s %9s %9s %14s %10s\n' set tool "wall s" "net s" ratio "peak RSS KiB" "own clock"
declare -A net
for set in $sets; do
  start=$(printf '%s\n' ${times[$set.start]} | median)
  for tool in $tools; do
    [ -n "${failed[$set.$tool]:-}" ] && continue
    t=$(printf '%s\n' ${times[$set.$tool]} | median)
    net[$set.$tool]=$(awk -v t="$t" -v s="$start" 'BEGIN {printf "%.3f", (t > s ? t - s : 0)}')
  done
  for tool in $tools; do
    if [ -n "${failed[$set.$tool]:-}" ]; then
      printf '%-4s %-18s %9s %9s %9s %14s %10s  FAILED: %s\n' "$set" "$tool" - - - - - "${failed[$set.$tool]}"
      continue
    fi
    t=$(printf '%s\n' ${times[$set.$tool]} | median)
    p=$(printf '%s\n' ${peaks[$set.$tool]} | sort -g | tail -1)
    o=$(printf '%s\n' ${owns[$set.$tool]:-} | median)
    base=copy
    [[ $tool == *uninstall || $tool == delete ]] && base=delete
    # A yardstick that takes less than 50 ms net is lost in the start cost: no ratio (raise SCALE).
    ratio=$(awk -v a="${net[$set.$tool]}" -v b="${net[$set.$base]:-0}" -v tool="$tool" \
      'BEGIN {if (tool == "start" || b < 0.05) print "-"; else printf "%.2fx", a / b}')
    printf '%-4s %-18s %9s %9s %9s %14s %10s\n' "$set" "$tool" "$t" "${net[$set.$tool]}" "$ratio" "$p" "${o:--}"
  done
done
echo "(medians of $runs runs; net = wall less the start row; ratios of net times against copy for installs and"
echo " against delete for uninstalls; own clock: the yardstick's time without starting and ending the program)"
if [ -n "${failed[*]:-}" ]; then
  if [ -n "$log_switch" ]; then
    echo "Failures are reported above; the diagnostic logs of the last Vantrel runs: $work/vantrel-install.log," \
      "$work/vantrel-uninstall.log"
  else
    echo "Failures are reported above; run again with VANTREL_LOG=1 for the Vantrel runs' diagnostic logs"
  fi
fi
