#!/bin/sh
# Runs one fuzz target (argument 2, e.g. fuzz_mapload) of build folder argument 1 for
# KOLTA_FUZZ_SECONDS on its seed corpus; writes its log and "passed" or "failed" beside it.
dir=$1
name=${2#fuzz_}
target=$dir/fuzzbin/$2
corpus=$dir/corpus/$name
mkdir -p "$corpus" $dir/artifacts
if [ -x $dir/fuzzbin/seeds_$name ]; then
  $dir/fuzzbin/seeds_$name "$corpus"
fi
# Inputs up to 64 KiB, or the target's own format limit.
maxlen=$(cat $dir/fuzzbin/$2.maxlen 2>/dev/null || echo 65536)
if ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$target" -max_total_time="$KOLTA_FUZZ_SECONDS" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=$dir/artifacts/$name- "$corpus" >$dir/fuzz_$name.log 2>&1; then
  echo passed >$dir/fuzz_$name.status
else
  echo failed >$dir/fuzz_$name.status
fi
