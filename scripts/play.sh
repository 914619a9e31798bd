#!/usr/bin/env bash
# Installs what is missing, builds every program into build-play/ (kqm, kqm-run,
# kqm-text and the authors' tools kqm-check, kqm-map, kqm-test, kqm-png and kqm-rot) and
# opens the demo adventure.
set -eu
cd "$(dirname "$0")/.."
KQM_DEPS=play bash scripts/deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=OFF -DKQM_BENCH=OFF >/dev/null
cmake --build build-play -j "$(nproc)"
cd examples/demo
exec ../../build-play/kqm demo
