#!/bin/sh
# Determinism: the scripted run of the first map must print the same world hash from a g++ and a
# clang build, each optimised and unoptimised. The route is the one the level's walk test plays
# (fights included, so actors are in play): the first build's walker writes it, every build replays
# it, halfway and to its end, and the full replay must end where the walker ended. Each build has
# its own directory (build-det-<compiler>-<type>); the game data comes from the first one.
set -e
cd "$(dirname "$0")/.."
JOBS=${KOLTA_JOBS:-$(nproc)}
first=""
route=""
hashes=""
status=0
for cc in gcc clang; do
  if [ $cc = gcc ]; then cxx=g++; else cxx=clang++; fi
  if ! command -v $cxx >/dev/null 2>&1; then
    echo "determinism: $cxx not found"
    exit 1
  fi
  for type in Release Debug; do
    dir=build-det-$cc-$(echo $type | tr 'A-Z' 'a-z')
    cmake -S . -B $dir -DCMAKE_BUILD_TYPE=$type -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
      -DKOLTA_SANITIZE=OFF >/dev/null
    if [ -z "$first" ]; then
      cmake --build $dir -j "$JOBS" --target tamkolta kolta_data test_levels >/dev/null
      first=$dir
      route=$(pwd)/$dir/nukeland_walk.txt
      walker=$(KOLTA_ROUTE_OUT=$route ./$dir/bin/test_levels --gtest_filter='Route.TheWalker*' 2>&1 |
        grep '^walker at' || true)
      if [ -z "$walker" ] || [ ! -s "$route" ]; then
        echo "determinism: the walk test wrote no route"
        echo "determinism: 0 passed, 1 failed"
        exit 1
      fi
      full=$(echo "$walker" | sed 's/.* after \([0-9]*\) ticks/\1/')
      ticks="${KOLTA_DET_TICKS:-$((full / 2))} $full"
      echo "route: $walker"
    else
      cmake --build $dir -j "$JOBS" --target tamkolta >/dev/null
    fi
    for t in $ticks; do
      out=$(cd $dir && KOLTA_HEADLESS=1 KOLTA_DATA=$(pwd)/../$first/data KOLTA_SCRIPT=$route \
        KOLTA_TICKS=$t ./bin/tamkolta nukeland 2>&1 | grep '^player\|^world hash' | tr '\n' ' ' || true)
      echo "$dir $t: $out"
      case "$out" in *"world hash"*) ;; *) status=1 ;; esac
      if [ "$t" = "$full" ]; then
        # The replay ends where the walker did: same place, facing and health.
        where=$(echo "$walker" | sed 's/walker at \(([^)]*)\) angle \([0-9]*\) health \([-0-9]*\).*/\1 angle \2 .* health \3/')
        if ! echo "$out" | grep -q "player 0 at $where"; then
          echo "determinism: the replay left the walker's route"
          status=1
        fi
      fi
      hashes="$hashes
$t $(echo "$out" | sed 's/.*\(world hash [0-9a-f]*\).*/\1/')"
    done
  done
done
distinct=$(printf '%s\n' "$hashes" | grep -v '^$' | sort -u | wc -l)
if [ "$status" -ne 0 ] || [ "$distinct" -ne "$(echo $ticks | wc -w)" ]; then
  echo "determinism: 0 passed, 1 failed"
  exit 1
fi
echo "determinism: 1 passed, 0 failed"
