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

# The VS Code extension as the one file an author installs, build-editors/kqm-adventure.vsix,
# made with the packaging tool pinned by editors/vscode's lockfile.
if npm ci --prefix editors/vscode --no-audit --no-fund --loglevel=error; then
  mkdir -p build-editors
  (cd editors/vscode && npx vsce package --no-dependencies --allow-missing-repository \
     --skip-license --out ../../build-editors/kqm-adventure.vsix </dev/null >/dev/null)
else
  echo "npm ci failed: the VS Code extension is not packaged"
fi
run_suite build-asan -DKQM_SANITIZE=ON -DKQM_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
for extra in scripts/test-web.sh scripts/test-windows.sh scripts/fuzz-smoke.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
