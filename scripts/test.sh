#!/usr/bin/env bash
# Installs what is missing, builds the program twice (plain, and with the address
# and undefined-behaviour sanitizers) and runs every test in both builds, then the
# browser build's tests in headless Chromium, the Windows build's tests under wine
# and the fuzzers' smoke runs.
set -eu
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# The editor grammar's test runs under node with the TextMate engine from npm,
# pinned by its lockfile; without the registry that one test is skipped.
npm ci --prefix tests/editors --no-audit --no-fund --loglevel=error ||
  echo "npm ci failed: the editor grammar test will be skipped"

jobs=$(nproc)
run_suite() {   # build folder, then extra CMake arguments
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

run_suite build
run_suite build-asan -DKQM_SANITIZE=ON -DKQM_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
for extra in scripts/test-web.sh scripts/test-windows.sh scripts/fuzz-smoke.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
