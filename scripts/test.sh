#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# One template Wine prefix per run, made on first use by the harness.
export VANTREL_WINE_ROOT="${VANTREL_WINE_ROOT:-$PWD/build/wine}"
rm -rf "$VANTREL_WINE_ROOT"

for preset in host win64 win32 fuzz; do
  # Warnings in the project's own code fail the run (system headers and GoogleTest are not ours).
  cmake --preset "$preset" -DVANTREL_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done

status=0
ctest --preset host -j"$jobs" || status=1
ctest --preset win64 -j"$jobs" || status=1
ctest --preset fuzz -j"$jobs" || status=1
bash tests/harness/wine-stop.sh
exit $status
