#!/usr/bin/env bash
# Installs what is missing, builds the program and opens the demo adventure.
set -eu
cd "$(dirname "$0")/.."
KQM_DEPS=play bash scripts/deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=OFF -DKQM_BENCH=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target kqm
cd examples/demo
exec ../../build-play/kqm demo
