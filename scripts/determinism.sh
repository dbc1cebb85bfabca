#!/bin/sh
# Determinism: the scripted run of the first map along a fixed route must print the same world
# hash from a g++ and a clang build, each optimised and unoptimised. Each build has its own
# directory (build-det-<compiler>-<type>); the game data comes from the first one.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc)
# The player's route, and one that meets the monsters so that actors are in play.
ROUTES="tests/game/player/nukeland_route.txt tests/game/actors/nukeland_route.txt"
TICKS=${KOLTA_DET_TICKS:-2600}
first=""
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
      cmake --build $dir -j "$JOBS" --target tamkolta kolta_data >/dev/null
      first=$dir
    else
      cmake --build $dir -j "$JOBS" --target tamkolta >/dev/null
    fi
    for route in $ROUTES; do
      out=$(cd $dir && KOLTA_HEADLESS=1 KOLTA_DATA=$(pwd)/../$first/data KOLTA_SCRIPT=../$route \
        KOLTA_TICKS=$TICKS ./bin/tamkolta nukeland 2>&1 | grep '^world hash' || true)
      echo "$dir $route: $out"
      if [ -z "$out" ]; then
        status=1
      fi
      hashes="$hashes
$route $out"
    done
  done
done
distinct=$(printf '%s\n' "$hashes" | grep -v '^$' | sort -u | wc -l)
if [ "$status" -ne 0 ] || [ "$distinct" -ne "$(echo $ROUTES | wc -w)" ]; then
  echo "determinism: 0 passed, 1 failed"
  exit 1
fi
echo "determinism: 1 passed, 0 failed"
