#!/bin/sh
# The Windows build and its checks under wine. Builds tamkolta.exe and kolta.exe with mingw-w64
# into build-windows/bin, with the demo data (made by the build for this machine: the files are
# the same on every system) in build-windows/data; then, unless "build" is given, runs the game
# under wine on Xvfb displays of its own, every step bounded by a timeout:
#   - the scripted headless routes give the Linux build's world hashes, kolta.exe its frames;
#   - a two-player network game on loopback, Linux master and Windows player, ends with one hash;
#   - the start-up window shows the log, the video-mode dialog takes Continue by a key;
#   - a frame in an 8-bit window (GDI), in 8-bit full screen (DirectDraw, on a 640x480 screen)
#     and in an OpenGL mode; F12 (a key reaching the game) writes a capture equal to the Linux
#     build's, and in the 8-bit modes the screen shows that picture; Escape ends the game with
#     exit code 0.
# Usage: sh scripts/windows.sh [build]
# KOLTA_LINUX_BUILD names a build for this machine to take the data, the route and the Linux
# program from (test.sh passes its release build); by default build-windows/linux is made.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=$ROOT/build-windows
JOBS=${KOLTA_JOBS:-$(nproc)}
START=$(date +%s)
sh scripts/windowsdeps.sh "$OUT/deps"

# ---- Builds ----------------------------------------------------------------------------------
LINUX=${KOLTA_LINUX_BUILD:-$OUT/linux}
case "$LINUX" in /*) ;; *) LINUX=$ROOT/$LINUX ;; esac
if [ -z "$KOLTA_LINUX_BUILD" ]; then
  cmake -S . -B "$LINUX" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$LINUX" -j "$JOBS" --target tamkolta koltagen kolta kolta_data test_levels >/dev/null
# The generator's files loose: the icon and the start-up picture go into the program's resources.
mkdir -p "$OUT/art"
"$LINUX/bin/koltagen" "$OUT/art/stuff.dat" "$OUT/art" >/dev/null
cmake -S . -B "$OUT/cross" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DKOLTA_TESTS=OFF -DKOLTA_WINDOWS_DEPS="$OUT/deps" -DKOLTA_WINDOWS_ART="$OUT/art" >/dev/null
cmake --build "$OUT/cross" -j "$JOBS" --target tamkolta kolta >/dev/null
mkdir -p "$OUT/bin" "$OUT/data"
cp "$OUT/cross/bin/tamkolta.exe" "$OUT/cross/bin/kolta.exe" "$OUT/bin/"
cp "$LINUX/data/stuff.dat" "$OUT/data/"
x86_64-w64-mingw32-g++-posix -O1 -static -o "$OUT/startpeek.exe" tests/platform/windows/startpeek.cpp
imports=$(x86_64-w64-mingw32-objdump -p "$OUT/bin/tamkolta.exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')
echo "windows: built build-windows/bin/tamkolta.exe and kolta.exe in $(($(date +%s) - START)) s; imports: $imports"
[ "$1" = build ] && exit 0

# ---- Checks under wine -----------------------------------------------------------------------
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "windows: ok: $*"; }
fail() { failed=$((failed + 1)); echo "windows: FAILED: $*"; }

RUN=$OUT/run
rm -rf "$RUN"
mkdir -p "$RUN"
export WINEPREFIX="$OUT/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winealsa.drv="
export SDL_AUDIODRIVER=dummy
WINE_EXE="$OUT/bin/tamkolta.exe"
XPIDS=""
cleanup() {
  wineserver -k 2>/dev/null || true
  for p in $XPIDS; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# An Xvfb display of its own; its number in the named variable.
startx() {
  f=$(mktemp)
  Xvfb -displayfd 5 -screen 0 "$2" -nolisten tcp 5>"$f" >/dev/null 2>&1 &
  XPIDS="$XPIDS $!"
  for _ in $(seq 100); do
    [ -s "$f" ] && break
    sleep 0.1
  done
  eval "$1=:$(head -n1 "$f")"
  rm -f "$f"
}
startx DISP "1280x1024x24"
startx SMALL "640x480x24"
export DISPLAY=$DISP

# Waits up to $2 seconds for a line matching $3 in file $1.
waitfor() {
  for _ in $(seq $(($2 * 10))); do
    grep -q "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to $2 seconds for the file $1 to exist.
waitfile() {
  for _ in $(seq $(($2 * 10))); do
    [ -s "$1" ] && sleep 0.3 && return 0
    sleep 0.1
  done
  return 1
}
# The id of the first window on display $1 whose name matches $2, waiting up to $3 seconds.
findwindow() {
  for _ in $(seq $(($3 * 10))); do
    w=$(DISPLAY=$1 xdotool search --name "$2" 2>/dev/null | head -n1)
    [ -n "$w" ] && echo "$w" && return 0
    sleep 0.1
  done
  return 1
}
# Focuses window $2 on display $1 and presses the keys that follow.
keys() {
  d=$1
  w=$2
  shift 2
  DISPLAY=$d xdotool windowfocus "$w" 2>/dev/null || true
  sleep 0.3
  DISPLAY=$d xdotool key --delay 80 "$@"
}
# Waits up to $2 seconds for the game started in the background (pid in $1) to end; its exit
# code in the file $3.
waitexit() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    return 1
  fi
  wait "$1" 2>/dev/null || true
  return 0
}
# The frames compared are taken once the title card has left the view (2.7 s of play).
SETTLE=4
# Each run starts its own wine server, so that it takes the display it is given.
endwine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
grabscreen() {
  DISPLAY=$1 import -window root -depth 8 "rgb:$2"
}

# A fresh prefix is made once (wineboot), then kept in build-windows/.
# A loaded machine can take minutes over it; cutting it short leaves the rest of the prefix's
# set-up to the first run below.
timeout 300 wine wineboot -i >/dev/null 2>&1 || true
endwine

# -- Scripted headless routes: the same world hashes as the Linux build.
# The route the level's walk test plays, written by the Linux build's walker.
route=$RUN/route.txt
full=$(cd "$LINUX" && KOLTA_ROUTE_OUT=$route timeout 300 ./bin/test_levels --gtest_filter='Route.TheWalker*' 2>&1 |
  sed -n 's/^walker at .* after \([0-9]*\) ticks/\1/p')
[ -n "$full" ] && [ -s "$route" ] || { fail "the walk test wrote no route"; full=2; }
for t in $((full / 2)) $full; do
  lh=$(cd "$RUN" && KOLTA_HEADLESS=1 KOLTA_DATA=$OUT/data KOLTA_SCRIPT=$route KOLTA_TICKS=$t \
    timeout 120 "$LINUX/bin/tamkolta" nukeland 2>&1 | grep '^world hash' || true)
  wh=$(cd "$RUN" && KOLTA_HEADLESS=1 KOLTA_SCRIPT=$route KOLTA_TICKS=$t \
    timeout 120 wine "$WINE_EXE" nukeland 2>&1 | tr -d '\r' | grep '^world hash' || true)
  # A fresh prefix may still be setting itself up at the first run: one more try before failing.
  [ -n "$wh" ] || wh=$(cd "$RUN" && KOLTA_HEADLESS=1 KOLTA_SCRIPT=$route KOLTA_TICKS=$t \
    timeout 180 wine "$WINE_EXE" nukeland 2>&1 | tr -d '\r' | grep '^world hash' || true)
  if [ -n "$lh" ] && [ "$lh" = "$wh" ]; then pass "headless route, $t ticks: $wh"; else fail "headless route, $t ticks: linux '$lh', windows '$wh'"; fi
done

# -- KOLTA_LOGSTDOUT=TRUE (any case) sends what the program prints to stdout.txt.
mkdir -p "$RUN/logstdout"
out=$(cd "$RUN/logstdout" && KOLTA_LOGSTDOUT=true KOLTA_HEADLESS=1 KOLTA_TICKS=10 timeout 60 wine "$WINE_EXE" outpost 2>&1 | tr -d '\r' | grep -c '^world hash' || true)
if [ "$out" = 0 ] && grep -q '^world hash' "$RUN/logstdout/stdout.txt" 2>/dev/null; then
  pass "KOLTA_LOGSTDOUT sends standard output to stdout.txt"
else
  fail "KOLTA_LOGSTDOUT: stdout.txt missing or standard output not redirected"
fi

# -- The utility draws the same frame as the Linux one (the PNG writer's bytes included).
(cd "$RUN" && KOLTA_DATA=$OUT/data timeout 60 "$LINUX/bin/kolta" render outpost.map --size 320x200 --out kolta-linux.png >/dev/null 2>&1) || true
(cd "$RUN" && timeout 60 wine "$OUT/bin/kolta.exe" render outpost.map --size 320x200 --out kolta-windows.png >/dev/null 2>&1) || true
if [ -s "$RUN/kolta-linux.png" ] && cmp -s "$RUN/kolta-linux.png" "$RUN/kolta-windows.png"; then
  pass "kolta.exe render writes the Linux utility's PNG"
else
  fail "kolta.exe render: no PNG, or not the Linux utility's"
fi

# -- A network game on loopback: the Linux build is the master, the Windows build the other player.
mkdir -p "$RUN/netm" "$RUN/nets"
port=$((24000 + $$ % 2000))
(cd "$RUN/netm" && KOLTA_HEADLESS=1 KOLTA_DATA=$OUT/data KOLTA_SCRIPT=$route KOLTA_TICKS=1500 \
  timeout 180 "$LINUX/bin/tamkolta" nukeland -net -n0:2 -p$port >out.txt 2>&1) &
master=$!
(cd "$RUN/nets" && KOLTA_HEADLESS=1 KOLTA_TICKS=1500 \
  timeout 180 wine "$WINE_EXE" nukeland -net -n0 127.0.0.1:$port -p$((port + 1)) 2>&1 | tr -d '\r' >out.txt) || true
wait $master || true
mh=$(grep '^world hash' "$RUN/netm/out.txt" || true)
sh_=$(grep '^world hash' "$RUN/nets/out.txt" || true)
endwine
if [ -n "$mh" ] && [ "$mh" = "$sh_" ]; then pass "network game, Linux and Windows: $mh"; else fail "network game: linux '$mh', windows '$sh_'"; fi

# -- The Linux build's frames of the same views: the outpost's first room, where nothing moves.
mkdir -p "$RUN/linux"
printf 'xdim3d = 640\nydim3d = 480\nkeyconsole = 29\n' >"$RUN/linux/game.cfg"
(cd "$RUN/linux" && KOLTA_NOSTARTWIN=1 timeout 60 "$LINUX/bin/tamkolta" outpost >out.txt 2>&1) &
pid=$!
if waitfor "$RUN/linux/out.txt" 30 "Setting video mode 640x480 (8-bit windowed)" && w=$(findwindow "$DISP" TamKolta 10); then
  sleep $SETTLE
  keys "$DISP" "$w" F12
  waitfile "$RUN/linux/capt0000.tga" 10 || true
  grabscreen "$DISP" "$RUN/linux/grab.rgb"
  keys "$DISP" "$w" grave
  # Models turn with the clock, so two runs' frames agree only without them.
  DISPLAY=$DISP xdotool type --delay 60 "usemodels 0"
  keys "$DISP" "$w" Return
  DISPLAY=$DISP xdotool type --delay 60 "vidmode 32"
  keys "$DISP" "$w" Return
  waitfor "$RUN/linux/out.txt" 10 "Setting video mode 640x480 (32-bit windowed)" || true
  # The console closes once the switch is done: keys pressed during a switch may be lost.
  sleep 1
  keys "$DISP" "$w" grave
  sleep 2
  keys "$DISP" "$w" F12
  waitfile "$RUN/linux/capt0001.tga" 10 || true
  keys "$DISP" "$w" Escape
fi
waitexit $pid 20 || true
[ -s "$RUN/linux/capt0000.tga" ] || fail "the Linux build wrote no capture to compare with"

# -- The 8-bit window: start-up window, dialog, GDI frame, a key, Escape.
mkdir -p "$RUN/gdi"
printf 'xdim3d = 640\nydim3d = 480\n' >"$RUN/gdi/game.cfg"
(cd "$RUN/gdi" && timeout 90 wine "$WINE_EXE" outpost >out.txt 2>&1; echo "exit $?" >exit.txt) &
pid=$!
if sw=$(findwindow "$DISP" " Startup\$" 60) && waitfor "$RUN/gdi/out.txt" 30 "320x200 32-bit windowed"; then
  sleep 1
  timeout 30 wine "$OUT/startpeek.exe" 2>/dev/null | tr -d '\r' >"$RUN/gdi/startup.txt" || true
  if grep -q "^line: Detecting video modes:" "$RUN/gdi/startup.txt" &&
    grep -q "^line:   - 640x480 8-bit windowed" "$RUN/gdi/startup.txt" &&
    grep -q "^line: Initialising DirectDraw..." "$RUN/gdi/startup.txt" &&
    grep -q "^mode: 640x480 8bpp" "$RUN/gdi/startup.txt" && grep -q "^fullscreen: 0" "$RUN/gdi/startup.txt"; then
    pass "the start-up window shows the log ($(grep -c '^line:' "$RUN/gdi/startup.txt") lines) and the dialog its modes"
  else
    fail "the start-up window's log or dialog: $(head -c 600 "$RUN/gdi/startup.txt")"
  fi
  keys "$DISP" "$sw" Return
  if waitfor "$RUN/gdi/out.txt" 30 "Setting video mode 640x480 (8-bit windowed)"; then
    pass "the dialog took Continue from the keyboard"
  else
    fail "Continue by Enter did not start the game"
  fi
  if w=$(findwindow "$DISP" "^TamKolta - " 20); then
    sleep $SETTLE
    keys "$DISP" "$w" F12
    if waitfile "$RUN/gdi/capt0000.tga" 10; then
      pass "F12 reached the game through DirectInput (8-bit window)"
      grabscreen "$DISP" "$RUN/gdi/grab.rgb"
      python3 scripts/windowspicture.py same "$RUN/gdi/capt0000.tga" "$RUN/linux/capt0000.tga" &&
        pass "8-bit window: the capture equals the Linux build's" || fail "8-bit window: the capture differs from the Linux build's"
      python3 scripts/windowspicture.py within "$RUN/linux/capt0000.tga" "$RUN/gdi/grab.rgb" 1280 1024 &&
        python3 scripts/windowspicture.py within "$RUN/linux/capt0000.tga" "$RUN/linux/grab.rgb" 1280 1024 &&
        pass "8-bit window: the screen shows the same picture as the Linux window" ||
        fail "8-bit window: the screen does not show the Linux window's picture"
    else
      fail "8-bit window: F12 wrote no capture"
    fi
    keys "$DISP" "$w" Escape
  else
    fail "8-bit window: no game window"
  fi
else
  fail "no start-up window"
fi
waitexit $pid 30 || true
endwine
grep -q "exit 0" "$RUN/gdi/exit.txt" 2>/dev/null && pass "Escape ended the game with exit code 0" ||
  fail "the 8-bit window game did not end with exit code 0: $(cat "$RUN/gdi/exit.txt" 2>/dev/null)"

# -- 8-bit full screen through DirectDraw, on a screen of the mode's size.
mkdir -p "$RUN/ddraw"
printf 'fullscreen = 1\nxdim3d = 640\nydim3d = 480\n' >"$RUN/ddraw/game.cfg"
(cd "$RUN/ddraw" && DISPLAY=$SMALL KOLTA_NOSTARTWIN=1 timeout 90 wine "$WINE_EXE" outpost >out.txt 2>&1; echo "exit $?" >exit.txt) &
pid=$!
if waitfor "$RUN/ddraw/out.txt" 60 "Creating palette" && w=$(findwindow "$SMALL" "^TamKolta - " 20); then
  sleep $SETTLE
  keys "$SMALL" "$w" F12
  if waitfile "$RUN/ddraw/capt0000.tga" 10; then
    grabscreen "$SMALL" "$RUN/ddraw/grab.rgb"
    python3 scripts/windowspicture.py same "$RUN/ddraw/capt0000.tga" "$RUN/linux/capt0000.tga" &&
      pass "8-bit full screen (DirectDraw): the capture equals the Linux build's" ||
      fail "8-bit full screen: the capture differs from the Linux build's"
    python3 scripts/windowspicture.py within "$RUN/ddraw/capt0000.tga" "$RUN/ddraw/grab.rgb" 640 480 &&
      pass "8-bit full screen: the screen shows the frame" || fail "8-bit full screen: the screen does not show the frame"
  else
    fail "8-bit full screen: F12 wrote no capture"
  fi
  keys "$SMALL" "$w" Escape
else
  fail "8-bit full screen: no DirectDraw mode ($(grep -i 'error\|fail' "$RUN/ddraw/out.txt" | head -3))"
fi
waitexit $pid 30 || true
endwine
grep -q "exit 0" "$RUN/ddraw/exit.txt" 2>/dev/null || fail "the full-screen game did not end with exit code 0"

# -- An OpenGL mode, switched to from the console.
mkdir -p "$RUN/gl"
printf 'xdim3d = 640\nydim3d = 480\nkeyconsole = 29\n' >"$RUN/gl/game.cfg"
(cd "$RUN/gl" && KOLTA_NOSTARTWIN=1 timeout 90 wine "$WINE_EXE" outpost >out.txt 2>&1; echo "exit $?" >exit.txt) &
pid=$!
if waitfor "$RUN/gl/out.txt" 60 "Setting video mode 640x480 (8-bit windowed)" && w=$(findwindow "$DISP" "^TamKolta - " 20); then
  sleep 2
  keys "$DISP" "$w" grave
  DISPLAY=$DISP xdotool type --delay 60 "usemodels 0"
  keys "$DISP" "$w" Return
  DISPLAY=$DISP xdotool type --delay 60 "vidmode 32"
  keys "$DISP" "$w" Return
  if waitfor "$RUN/gl/out.txt" 20 "Setting video mode 640x480 (32-bit windowed)" && ! grep -q "Mode change failed" "$RUN/gl/console.txt"; then
    sleep 1
    w=$(findwindow "$DISP" "^TamKolta - " 10)
    keys "$DISP" "$w" grave
    sleep 2
    keys "$DISP" "$w" F12
    if waitfile "$RUN/gl/capt0000.tga" 10; then
      # Read back from the context, not grabbed: wine on a bare X server draws an OpenGL child
      # window offscreen and never puts it on the screen (a top-level one it does show).
      python3 scripts/windowspicture.py same "$RUN/gl/capt0000.tga" "$RUN/linux/capt0001.tga" &&
        pass "OpenGL mode: a frame drawn through WGL reads back equal to the Linux build's" ||
        fail "OpenGL mode: the frame differs from the Linux build's"
    else
      fail "OpenGL mode: F12 wrote no capture"
    fi
  else
    fail "OpenGL mode: the switch failed ($(grep -i 'gl\|fail' "$RUN/gl/out.txt" | tail -3))"
  fi
  keys "$DISP" "$w" Escape
else
  fail "OpenGL mode: no game window"
fi
waitexit $pid 30 || true
endwine
grep -q "exit 0" "$RUN/gl/exit.txt" 2>/dev/null || fail "the OpenGL game did not end with exit code 0"

echo "windows: checks ran for $(($(date +%s) - START)) s"
echo "windows: $passed passed, $failed failed"
[ $failed -eq 0 ]
