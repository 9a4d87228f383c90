#!/usr/bin/env bash
# Builds the demo setup from examples/demo and runs it under Wine twice in one fresh prefix: the
# installation (silently, with a diagnostic log), then the removal (REMOVE=TRUE). After each run it
# shows the exit code, the product's folder and its registry key.
#   bash scripts/demo.sh [extra setup.exe arguments, e.g. NAME=VALUE overrides]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset host >/dev/null
cmake --build --preset host -j"$(nproc)" --target vantrel-build
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target setup oru

out=build/demo-setup
build/host/bin/vantrel-build examples/demo -o "$out" \
  --stub build/win64/bin/setup.exe --archive-library build/win64/bin/oru.lib
echo "built $out:"
ls -l "$out"

. tests/harness/wine-lib.sh
vantrel_start_xvfb
export DISPLAY="$VANTREL_DISPLAY"
pfx="$VANTREL_WINE_ROOT/demo-$$"
vantrel_copy_template "$pfx"
vantrel_start_server "$pfx"
finish() {
  vantrel_stop_server "$pfx"
  rm -rf "$pfx" "$pfx.lock"
  bash tests/harness/wine-stop.sh
}
trap finish EXIT

product="$pfx/drive_c/Vantrel Demo"
key='Software\Orbelle Samples'

# One run of the setup; the log goes beside the setup folder, not into it: the builder replaces
# only a folder that holds nothing but setup items.
run() { # name, setup.exe arguments...
  local name=$1 log="$PWD/build/demo-$1.log" code
  shift
  rm -f "$log"
  set +e
  WINEPREFIX="$pfx" wine "$out/setup.exe" /s "/l=Z:${log//\//\\}" "$@"
  code=$?
  set -e
  echo
  echo "== $name: setup.exe ended with exit code $code (0 COMPLETE, 3010 REBOOT, 1602 CANCEL, 1603 ERROR)"
  echo "-- diagnostic log ($log):"
  iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r' | grep -E 'NATIVE|<(Install Files|Write Registry|Create Shortcut)>' || true
}

show() {
  echo "-- C:\\Vantrel Demo:"
  if [ -d "$product" ]; then (cd "$product" && find . -type f | sort | sed 's/^\.\//   /'); else echo "   (no folder)"; fi
  # The script runs in the "Win32" bitness mode: its values are in the 32-bit registry view.
  for root in HKLM HKCU; do
    echo "-- $root\\$key (32-bit view):"
    WINEPREFIX="$pfx" wine reg query "$root\\$key" /s /reg:32 2>/dev/null | tr -d '\r' | grep -v -e '^$' -e '^reg:' |
      sed 's/^/   /' || echo "   (no key)"
  done
  echo "-- undo logs in C:\\ProgramData:"
  (cd "$pfx/drive_c/ProgramData" && find . -name '*.native.*.log' | sort | sed 's/^\.\//   /')
}

run install "$@"
show
run remove REMOVE=TRUE "$@"
show
