#!/usr/bin/env bash
# Fuzzes every input the program reads.  Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets with clang and the address and undefined-behaviour
# sanitizers in build-fuzz/, seeds each corpus from the repository (the sources,
# pictures and key streams of tests/ and examples/, the inputs kept in
# tests/fuzz/data/TARGET/, and compiled files of the sources), runs each target for
# SECONDS (default 60), several at a time (KQM_FUZZ_JOBS of them, default half the
# cores), and keeps the corpora in build-fuzz/corpus/ for the next run.  Findings
# land in build-fuzz/findings/TARGET/; the exit status is 1 when any target found
# one.  The fuzz tests replay the same seeds and kept inputs.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bash scripts/deps.sh

all=(fuzz_compiler fuzz_advfile fuzz_savegame fuzz_png fuzz_keys fuzz_world fuzz_check fuzz_rot fuzz_lsp)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
present=()
for t in "${targets[@]}"; do [ -f "fuzz/$t.cpp" ] && present+=("$t"); done
targets=("${present[@]}")

out=$PWD/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKQM_FUZZ=ON -DKQM_SANITIZE=ON -DKQM_TESTS=OFF -DKQM_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]}" kqm-run

seed() {   # target, then files to copy into its corpus
  local dir=$out/corpus/$1; shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/seed-$(cksum <"$f" | cut -d' ' -f1)" || true; done
}
shopt -s nullglob globstar
seed fuzz_compiler tests/**/*.adv examples/**/*.adv tests/fuzz/data/fuzz_compiler/*
seed fuzz_png tests/**/*.png examples/**/*.png tests/fuzz/data/fuzz_png/*
seed fuzz_keys tests/**/*.keys examples/**/*.keys tests/fuzz/data/fuzz_keys/*
seed fuzz_savegame tests/fuzz/data/fuzz_savegame/*
seed fuzz_advfile tests/fuzz/data/fuzz_advfile/*
seed fuzz_world tests/fuzz/data/fuzz_world/* tests/**/*.keys examples/**/*.keys
seed fuzz_check tests/**/*.adv examples/**/*.adv tests/fuzz/data/fuzz_check/*
seed fuzz_rot tests/**/*.adv examples/**/*.adv tests/fuzz/data/fuzz_rot/*
seed fuzz_lsp tests/fuzz/data/fuzz_lsp/*
# Compiled files of the sample sources, made by the kqm-run of this build and
# stored plain behind the byte that says so.
tmp=$(mktemp -d)
for src in tests/**/*.adv examples/**/*.adv; do
  name=$(basename "$src" .adv)
  (cd "$tmp" && cp "$OLDPWD/$src" . && "$out/kqm-run" --compile "$name" >/dev/null 2>&1 </dev/null) || true
  if [ -f "$tmp/$name.kqm" ]; then
    { printf '\0'; gzip -dc <"$tmp/$name.kqm"; } >"$tmp/$name.seed" 2>/dev/null || true
    seed fuzz_advfile "$tmp/$name.seed"
  fi
  rm -f "$tmp"/*
done
rm -rf "$tmp"

parallel=${KQM_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
status=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/findings/$t" "$out/corpus/$t"
  "$out/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings/$t/" -print_final_stats=1 "$out/corpus/$t" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; echo "${targets[$i]}: finding, see $out/${targets[$i]}.log"; fi
done
for t in "${targets[@]}"; do
  printf '%s: %s executions, coverage %s\n' "$t" \
    "$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$t.log" | grep -o '[0-9]*$' || echo '?')" \
    "$(grep -o 'cov: [0-9]*' "$out/$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')"
done
exit $status
