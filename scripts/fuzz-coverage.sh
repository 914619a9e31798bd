#!/usr/bin/env bash
# How much of the code each fuzz target's corpus reaches.  Usage:
# scripts/fuzz-coverage.sh [TARGET...], after scripts/fuzz.sh has grown the corpora
# in build-fuzz/corpus/.  Replays every corpus input once in a coverage build
# (build-fuzzcov/) and prints the line coverage of the files the target is about.
set -eu
cd "$(dirname "$0")/.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_compiler fuzz_advfile fuzz_savegame fuzz_png fuzz_keys)
out=$PWD/build-fuzzcov
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKQM_FUZZ=ON -DKQM_COVERAGE=ON -DKQM_TESTS=OFF -DKQM_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]}" >/dev/null

for t in "${targets[@]}"; do
  case $t in
    fuzz_compiler) files=(src/compiler) ;;
    fuzz_advfile) files=(src/advfile) ;;
    fuzz_savegame) files=(src/play/savegame.cpp) ;;
    fuzz_png) files=(src/pictures) ;;
    fuzz_keys) files=(src/engine src/play src/console) ;;
  esac
  rm -f "$out"/$t-*.profraw
  LLVM_PROFILE_FILE="$out/$t-%p.profraw" "$out/fuzz/$t" -runs=0 "$PWD/build-fuzz/corpus/$t" >/dev/null 2>&1
  llvm-profdata merge -o "$out/$t.profdata" "$out"/$t-*.profraw
  echo "== $t"
  llvm-cov report "$out/fuzz/$t" -instr-profile="$out/$t.profdata" "${files[@]}" | tail -n 1
done
