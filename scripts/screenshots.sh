#!/bin/sh
# Regenerates the README's screenshots of the demo level in docs/: builds the data and the
# kolta tool in build-shots, then draws a few places along nukeland's route with the classic
# renderer, headless (no window or display needed).
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-shots -DCMAKE_BUILD_TYPE=Release -DKOLTA_TESTS=OFF >/dev/null
cmake --build build-shots -j "$(nproc)" --target kolta kolta_data >build-shots/build.log 2>&1
mkdir -p docs
KOLTA_DATA="$PWD/build-shots/data"
export KOLTA_DATA
shot() { # name x,y,z angle [horizon]
    build-shots/bin/kolta render nukeland.map --pos "$2" --angle "$3" --horizon "${4:-100}" --size 480x300 \
        --out "docs/$1.png"
}
shot hall 1024,2304,-8192 0
shot corridor 5180,1650,-8448 330 95
shot courtyard 6400,1024,-8704 250 90
shot vault 19712,-5900,-8704 1700
