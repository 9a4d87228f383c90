#!/usr/bin/env bash
# Kills the native engine at every crash point of the kill-anywhere products, install (immediate and
# deferred) and uninstall, instead of CI's 20 per run. Long: run it by hand from the repository root
# after building native_e2e_tests in the win64 build. Extra arguments go to the test program.
#   tests/native-e2e/kill-sweep.sh
#   VANTREL_KILL_SEED=123 tests/native-e2e/kill-sweep.sh   (a CI run's seed: replays its points only)
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${VANTREL_KILL_SEED:-}" ]; then export VANTREL_KILL_SWEEP=all; fi
export VANTREL_FRESH_PREFIX=native-kill-sweep
exec "$root/tests/harness/wine-run.sh" "$root/build/win64/bin/native_e2e_tests.exe" --gtest_filter='*KillAnywhere*' "$@"
