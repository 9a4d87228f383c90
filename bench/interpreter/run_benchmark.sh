#!/usr/bin/env bash
# Script loop throughput of setup.exe against the same loop in an NSIS installer, both run silently
# under Wine in this one run. Each loop executes 1,000,000 script commands: 200,000 passes of
#   While (compare) / Set Variable / If (false, skips its body) / Mathematics (add) / Wend
# and the NSIS loop executes the same five instructions per pass:
#   IntCmp / StrCpy / StrCmp (false, jumps over its body) / IntOp / Goto
# Each program is timed from start to exit, in CPU time and in wall time; the time of the same
# program with an empty script is subtracted, so start-up, payload unpacking and clean-up do not
# count.
#
# Needs: build/win64 (setup.exe, oru.lib), build/host/bin/vantrel-build, makensis (Debian "nsis").
#   bash bench/interpreter/run_benchmark.sh [passes] [repeats]
# VANTREL_BENCH_STUB=<setup.exe> measures another launcher build.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
passes=${1:-200000}
repeats=${2:-5}
stub=${VANTREL_BENCH_STUB:-$root/build/win64/bin/setup.exe}
commands=$((passes * 5))
work=$(mktemp -d /tmp/vantrel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

for tool in "$stub" "$root/build/win64/bin/oru.lib" "$root/build/host/bin/vantrel-build"; do
  [ -e "$tool" ] || { echo "missing $tool: build the win64 and host presets first" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "makensis missing (apt-get install nsis)" >&2; exit 1; }

# --- Vantrel setups -------------------------------------------------------------------------
make_vantrel() { # name, script body
  mkdir -p "$work/$1/payload"
  printf 'title: Benchmark\n%s' "$2" >"$work/$1/$1.vsc"
  "$root/build/host/bin/vantrel-build" "$work/$1" -o "$work/$1-setup" \
    --stub "$stub" --archive-library "$root/build/win64/bin/oru.lib" >/dev/null
}
make_vantrel loop "command: Set Variable
| I
| 0
command: While
| I
| 2
| $((passes - 1))
| TRUE
  command: Set Variable
  | X
  | \$I\$
  command: If
  | X
  | 0
  | -1
    command: Set Variable
    | X
    | never
  command: End
  command: Mathematics
  | \$I\$
  | 1
  | 0
  | I
command: Wend
command: Terminate with Exit Code
| 3
"
make_vantrel empty "command: Terminate with Exit Code
| 3
"

# --- NSIS installers ------------------------------------------------------------------------
make_nsis() { # name, section body
  cat >"$work/$1.nsi" <<NSI
Unicode true
Target amd64-unicode
SilentInstall silent
RequestExecutionLevel user
OutFile "$work/$1-nsis.exe"
Section
$2
  SetErrorLevel 3
SectionEnd
NSI
  makensis -V1 "$work/$1.nsi" >/dev/null
}
make_nsis loop '  StrCpy $0 0
  loop:
    IntCmp $0 '"$passes"' done 0 done
    StrCpy $1 $0
    StrCmp $1 "-1" 0 +2
      StrCpy $1 "never"
    IntOp $0 $0 + 1
    Goto loop
  done:'
make_nsis empty ''

# --- Wine -------------------------------------------------------------------------------------
. "$root/tests/harness/wine-lib.sh"
vantrel_start_xvfb
export DISPLAY="$VANTREL_DISPLAY"
export WINEPREFIX="$VANTREL_WINE_ROOT/bench"
vantrel_copy_template "$WINEPREFIX"
vantrel_start_server "$WINEPREFIX"

# One timed run: wall seconds and CPU seconds (user + system) of the program, which must end with
# exit code 3. The CPU time is the figure to compare on a loaded machine.
time_run() {
  local start end out code
  start=$(date +%s.%N)
  set +e
  out=$( { TIMEFORMAT='%3U %3S'; time wine "$@" </dev/null >/dev/null 2>&1; echo "exit $?" >&2; } 2>&1 )
  set -e
  end=$(date +%s.%N)
  code=$(echo "$out" | awk '/^exit/ {print $2}')
  [ "$code" = 3 ] || { echo "$* ended with $code, not 3" >&2; exit 1; }
  echo "$start $end $(echo "$out" | awk '!/^exit/ {print $1 + $2}')" | awk '{print $2 - $1, $3}'
}

# Keeps the fastest wall and CPU times seen so far: best "wall cpu" "new wall cpu".
faster() {
  echo "$1 $2" | awk 'NF == 2 {print $1, $2; next} {w = ($3 < $1) ? $3 : $1; c = ($4 < $2) ? $4 : $2; print w, c}'
}

report() { # label, "loop wall cpu", "empty wall cpu"
  awk -v label="$1" -v n="$commands" -v loop="$2" -v empty="$3" 'BEGIN {
    split(loop, l, " "); split(empty, e, " ")
    wall = l[1] - e[1]; cpu = l[2] - e[2]
    printf "%-8s CPU %6.3f s (run %.3f, empty %.3f) %10.0f commands/s | wall %6.3f s %10.0f commands/s\n",
      label, cpu, l[2], e[2], (cpu > 0 ? n / cpu : 0), wall, (wall > 0 ? n / wall : 0) }'
}

# The four programs take turns, so a change of machine load touches them alike.
v_loop="" v_empty="" n_loop="" n_empty=""
for _ in $(seq "$repeats"); do
  v_loop=$(faster "$v_loop" "$(time_run "$work/loop-setup/setup.exe" /s)")
  n_loop=$(faster "$n_loop" "$(time_run "$work/loop-nsis.exe" /S)")
  v_empty=$(faster "$v_empty" "$(time_run "$work/empty-setup/setup.exe" /s)")
  n_empty=$(faster "$n_empty" "$(time_run "$work/empty-nsis.exe" /S)")
done

echo "$commands script commands, fastest of $repeats runs each, under $(wine --version), load $(cut -d' ' -f1-3 /proc/loadavg)"
report Vantrel "$v_loop" "$v_empty"
report NSIS "$n_loop" "$n_empty"
