#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 60), starting from its seeds in fuzz/corpus/<target>. New inputs
# and any crash go to the build directory, never into the source tree.
#   scripts/fuzz.sh [seconds] [target...]     targets: tokenizer tagargs pass1
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(tokenizer tagargs pass1)
build=${XRQ_FUZZ_BUILD_DIR:-build/fuzz}
# Asserts stay on (no NDEBUG).
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DXRQ_FUZZ=ON -DXRQ_TESTS=OFF -DXRQ_BENCH=OFF >/dev/null
for t in "${targets[@]}"; do
  cmake --build "$build" -j2 --target "fuzz_$t"
done
status=0
for t in "${targets[@]}"; do
  found="$build/fuzz-found/$t"
  crashes="$build/fuzz-crashes/$t"
  mkdir -p "$found" "$crashes"
  echo "== fuzz_$t for ${seconds}s"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=16384 -dict=fuzz/html.dict \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$found" "fuzz/corpus/$t" 2>"$build/fuzz_$t.log"; then
    echo "fuzz_$t FAILED, see $build/fuzz_$t.log and $crashes"
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/fuzz_$t.log" || true
done
exit $status
