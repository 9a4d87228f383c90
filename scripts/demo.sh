#!/usr/bin/env bash
# Builds the demo setup from examples/demo and runs it under Wine (silently, with a diagnostic log).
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

# A fresh Wine prefix for the run, removed afterwards. The log goes beside the setup folder, not
# into it: the builder replaces only a folder that holds nothing but setup items.
log="$PWD/build/demo.log"
rm -f "$log"
set +e
VANTREL_FRESH_PREFIX=demo bash tests/harness/wine-run.sh "$out/setup.exe" /s "/l=Z:${log//\//\\}" "$@"
code=$?
set -e
bash tests/harness/wine-stop.sh
echo
echo "setup.exe ended with exit code $code; diagnostic log ($log):"
iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r'
