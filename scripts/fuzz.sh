#!/bin/sh
# Builds the fuzz targets with clang into build-ci-fuzz and runs each one for a bounded
# time (KOLTA_FUZZ_SECONDS, default 30) on a seed corpus made by the map writer.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc)
SECONDS_EACH=${KOLTA_FUZZ_SECONDS:-30}
dir=build-ci-fuzz
CC=clang CXX=clang++ cmake -S . -B $dir -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLTA_TESTS=OFF -DKOLTA_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build $dir -j "$JOBS" --target fuzz_all
status=0
for target in $dir/fuzzbin/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  corpus=$dir/corpus/$name
  mkdir -p "$corpus" $dir/artifacts
  if [ -x $dir/fuzzbin/seeds_$name ]; then
    $dir/fuzzbin/seeds_$name "$corpus"
  fi
  echo "== fuzz $name (${SECONDS_EACH} s)"
  if ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=$dir/artifacts/$name- "$corpus" >$dir/fuzz_$name.log 2>&1; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' $dir/fuzz_$name.log | tail -1
    echo "fuzz $name: passed"
  else
    tail -40 $dir/fuzz_$name.log
    echo "fuzz $name: FAILED (artifacts in $dir/artifacts)"
    status=1
  fi
done
exit $status
