#!/bin/sh
# Builds the game with its generated demo data and starts it.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOLTA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/bin/tamkolta "$@"
