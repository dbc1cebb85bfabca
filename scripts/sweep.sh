#!/bin/sh
# The renderer sweep of the demo level: koltasweep from a build directory (default build), in
# SHARDS processes, JOBS at a time (default: the processor count). Fails when any view leaves a
# pixel undrawn. Extra arguments go to every koltasweep (a map name, --size, --horizon-step).
set -e
cd "$(dirname "$0")/.."
dir=${1:-build}
[ $# -gt 0 ] && shift
bin="$dir/bin/koltasweep"
if [ ! -x "$bin" ]; then
  echo "sweep: $bin not built"
  exit 2
fi
shards=${SHARDS:-16}
jobs=${JOBS:-$(nproc)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s)
status=0
seq 0 $((shards - 1)) | xargs -P "$jobs" -I K sh -c '"$0" "$@" --shard K/'"$shards"' >"'"$out"'/K.txt" 2>&1' "$bin" "$@" ||
  status=1
cat "$out"/*.txt | grep -v -e '^koltasweep:' -e '^initcache' | head -n 40
views=$(cat "$out"/*.txt | sed -n 's/^koltasweep: .*: \([0-9]*\) views from .*/\1/p' | awk '{s += $1} END {print s + 0}')
bad=$(cat "$out"/*.txt | sed -n 's/^koltasweep: .*, \([0-9]*\) with pixels undrawn/\1/p' | awk '{s += $1} END {print s + 0}')
echo "sweep: $views views in $shards shards, $bad with pixels undrawn, $(($(date +%s) - start)) s"
[ "$bad" -eq 0 ] || status=1
exit $status
