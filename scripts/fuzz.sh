#!/bin/sh
# Builds the fuzz targets with clang into build-ci-fuzz and runs each one for a bounded
# time on its seed corpus, several targets at once: KOLTA_FUZZ_SECONDS a target when it is set,
# else 30 s, cut so that all of them together take about KOLTA_FUZZ_BUDGET seconds (default 300)
# of wall time, never below 10 s a target.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc)
dir=build-ci-fuzz
CC=clang CXX=clang++ cmake -S . -B $dir -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLTA_TESTS=OFF -DKOLTA_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build $dir -j "$JOBS" --target fuzz_all
# Half the cores, at least one: each target is single-threaded.
parallel=$((JOBS / 2))
[ "$parallel" -ge 1 ] || parallel=1
rm -f $dir/fuzz_*.status
if [ -z "$KOLTA_FUZZ_SECONDS" ]; then
  targets=$(ls $dir/fuzzbin/ | grep -c '^fuzz_[a-z0-9_]*$')
  [ "$targets" -ge 1 ] || targets=1
  KOLTA_FUZZ_SECONDS=$(( ${KOLTA_FUZZ_BUDGET:-300} * parallel / targets ))
  [ "$KOLTA_FUZZ_SECONDS" -le 30 ] || KOLTA_FUZZ_SECONDS=30
  [ "$KOLTA_FUZZ_SECONDS" -ge 10 ] || KOLTA_FUZZ_SECONDS=10
fi
export KOLTA_FUZZ_SECONDS
echo "fuzz: $KOLTA_FUZZ_SECONDS s for each target, $parallel at once"
ls $dir/fuzzbin/ | grep '^fuzz_[a-z0-9_]*$' | xargs -P "$parallel" -I{} sh scripts/fuzzone.sh $dir {} || true
status=0
for target in $dir/fuzzbin/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  case $target in *.maxlen) continue ;; esac
  name=${target##*/fuzz_}
  if [ "$(cat $dir/fuzz_$name.status 2>/dev/null)" = passed ]; then
    runs=$(grep -E '^stat::number_of_executed_units' $dir/fuzz_$name.log | tail -1 | awk '{print $2}')
    rate=$(grep -E '^stat::average_exec_per_sec' $dir/fuzz_$name.log | tail -1 | awk '{print $2}')
    echo "fuzz $name: passed ($runs inputs, $rate a second)"
  else
    tail -40 $dir/fuzz_$name.log
    echo "fuzz $name: FAILED (artifacts in $dir/artifacts)"
    status=1
  fi
done
exit $status
