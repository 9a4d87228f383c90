#!/usr/bin/env bash
# Builds the demo setup (examples/demo), runs it interactively under Wine in a virtual desktop on
# Xvfb in a French locale, chooses French in its language window, clicks through its wizard
# (welcome, license, destination folder, features, ready, progress with the question box the script
# shows over it, finish) and saves a PNG of the language window, every page and the box into
# build/wizard-shots/.
#   bash scripts/wizard-shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset host >/dev/null
cmake --build --preset host -j"$(nproc)" --target vantrel-build
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target setup oru wizard_shots

setup=build/demo-setup
build/host/bin/vantrel-build examples/demo -o "$setup" \
  --stub build/win64/bin/setup.exe --archive-library build/win64/bin/oru.lib

. tests/harness/wine-lib.sh
vantrel_start_xvfb
export DISPLAY="$VANTREL_DISPLAY"
pfx="$VANTREL_WINE_ROOT/shots-$$"
vantrel_copy_template "$pfx"
vantrel_start_server "$pfx"
finish() {
  vantrel_stop_server "$pfx"
  rm -rf "$pfx" "$pfx.lock"
  bash tests/harness/wine-stop.sh
}
trap finish EXIT

out=build/wizard-shots
rm -rf "$out"
mkdir -p "$out"
win() { echo "Z:$(realpath "$1" | tr / '\\')"; }

# The wizard runs in a virtual desktop: Wine draws the window frames there, and hidden windows go
# at once (bare Xvfb makes every hide wait 2 s). The driver must run in the same desktop.
# The French locale (locales-all) makes French the preselected language and gives the system's own
# parts (the message box's buttons) French texts too.
set +e
LANG=fr_FR.UTF-8 WINEPREFIX="$pfx" wine explorer /desktop=shots,800x600 "$(win build/win64/bin/wizard_shots.exe)" \
  "$(win "$setup/setup.exe")" "$(win "$out")" "Vantrel Demo" French
code=$?
set -e

for bmp in "$out"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png"
  rm -f "$bmp"
done
echo "pages saved:"
ls -1 "$out"/*.png 2>/dev/null | sed 's/^/  /' || echo "  (none)"
# explorer /desktop does not pass the driver's exit code on; the driver's pictures tell.
[ "$(ls "$out"/*.png 2>/dev/null | wc -l)" -ge 9 ] || { echo "the wizard did not run to its end (exit $code)" >&2; exit 1; }
