#!/bin/sh
# Builds the game with its generated demo data and starts it in build/play, the player's
# folder for "game.cfg", "console.txt" and saved games. The first time, game.cfg is written
# with what a player expects today (mouse and music on, 44.1 kHz, an 800x600 window); the game
# then rewrites it in full at each start, and it is edited by hand the same way. The start-up
# window asks for the video mode first; KOLTA_NOSTARTWIN=1 skips it and plays with game.cfg's.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOLTA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p build/play
if [ ! -e build/play/game.cfg ]; then
    cat >build/play/game.cfg <<'CFG'
; Video mode selection
;   0 - Windowed
;   1 - Fullscreen
fullscreen = 0

; Video resolution
xdim3d = 800
ydim3d = 600

; Sound sample frequency
;   6 - 44.1 KHz
samplerate = 6

; Music playback
;   0 - Off
;   1 - On
music = 1

; Enable mouse
;   0 - No
;   1 - Yes
mouse = 1
CFG
fi
# A map file named by its path (from the repository root) is handed over as an absolute path.
n=$#
while [ "$n" -gt 0 ]; do
    a=$1
    shift
    if [ -f "$a" ]; then a=$(realpath "$a"); fi
    set -- "$@" "$a"
    n=$((n - 1))
done
cd build/play
exec ../bin/tamkolta "$@"
