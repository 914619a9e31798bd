#!/usr/bin/env bash
# The browser build's tests: packs the demo with scripts/web.sh, builds the studio
# with scripts/studio.sh, installs the page-testing libraries (puppeteer-core and
# axe-core, pinned by tests/web/package-lock.json; they download no browser) and
# plays the page in Debian's headless Chromium and Firefox ESR, the studio in
# Chromium.
set -eu
cd "$(dirname "$0")/.."
# The plain build's kqm-run compiles the demo and gives the native reference.
if [ -x build/kqm-run ]; then export KQM_RUN=$PWD/build/kqm-run; fi
if [ -x build/kqm-check ]; then export KQM_CHECK=$PWD/build/kqm-check; fi
bash scripts/web.sh examples/demo >/dev/null
bash scripts/web.sh tests/web/data/accents >/dev/null
bash scripts/web.sh tests/web/data/impostor build-web/impostor >/dev/null
# A new build of the demo with one text changed: its saved games still line up.
rebuilt=build-web/rebuilt-source
rm -rf "$rebuilt"
cp -R examples/demo "$rebuilt"
sed -i 's/^#1,Nothing comes of that\./#1,Nothing at all comes of that./' "$rebuilt/demo.adv"
bash scripts/web.sh "$rebuilt" build-web/rebuilt >/dev/null
bash scripts/studio.sh >/dev/null
for browser in chromium firefox-esr; do
  if ! command -v $browser >/dev/null; then
    echo "test-web.sh: $browser is missing (bash scripts/deps.sh installs it)" >&2
    exit 1
  fi
done
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --silent)
cd tests/web
exec timeout 900 node --test --test-concurrency=1 web_test.js players_test.js studio_test.js
