#!/usr/bin/env bash
# The browser build's tests: packs the demo with scripts/web.sh, installs the
# page-testing library (puppeteer-core, pinned by tests/web/package-lock.json; it
# downloads no browser) and plays the page in Debian's headless Chromium.
set -eu
cd "$(dirname "$0")/.."
# The plain build's kqm-run compiles the demo and gives the native reference.
if [ -x build/kqm-run ]; then export KQM_RUN=$PWD/build/kqm-run; fi
bash scripts/web.sh examples/demo >/dev/null
bash scripts/web.sh tests/web/data/accents >/dev/null
bash scripts/web.sh tests/web/data/impostor build-web/impostor >/dev/null
if ! command -v chromium >/dev/null; then
  echo "test-web.sh: chromium is missing (bash scripts/deps.sh installs it)" >&2
  exit 1
fi
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --silent)
cd tests/web
exec timeout 900 node --test web_test.js
