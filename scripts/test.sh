#!/bin/sh
# Builds and runs every test twice: an optimised build and an ASan+UBSan build.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS=$(nproc)
export SDL_AUDIODRIVER=dummy
# The OpenGL tests fail here instead of skipping when they find no OpenGL.
export KOLTA_REQUIRE_GL=1
# Tests that need a window run under this Xvfb display; the others ignore it.
if [ -z "$DISPLAY" ]; then
  # Xvfb picks a free display number and writes it to the file once it accepts clients.
  dispfile=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$dispfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true; rm -f "$dispfile"' EXIT
  for _ in $(seq 50); do
    [ -s "$dispfile" ] && break
    sleep 0.1
  done
  if [ -s "$dispfile" ]; then
    DISPLAY=:$(head -n1 "$dispfile")
    export DISPLAY
  else
    echo "Xvfb did not start; tests that need a window will be skipped"
  fi
fi
status=0
# Every file includes only what its target links, checked over a configuration that holds every
# target (tests, benchmarks and fuzz targets); ctest repeats it on each build below.
CC=clang CXX=clang++ cmake -S . -B build-ci-deps -DKOLTA_BENCH=ON -DKOLTA_FUZZ=ON >/dev/null
echo "== checkdeps"
python3 scripts/checkdeps.py build-ci-deps || status=1
for kind in release asan; do
  dir=build-ci-$kind
  if [ $kind = release ]; then
    flags="-DCMAKE_BUILD_TYPE=Release -DKOLTA_SANITIZE=OFF"
  else
    flags="-DCMAKE_BUILD_TYPE=Debug -DKOLTA_SANITIZE=ON"
  fi
  cmake -S . -B $dir $flags >/dev/null
  cmake --build $dir -j "$JOBS"
  echo "== ctest ($kind)"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:fast_unwind_on_malloc=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir $dir -j "$JOBS" --output-on-failure --timeout 600 || status=1
  # The classic renderer drawn from every place a player can stand on the demo level leaves no
  # pixel undrawn (minutes of drawing, so the optimised build only): every view at 321x201, and
  # at 1600x1200 three horizons of each place and angle (`sh scripts/sweep.sh DIR` sweeps all
  # eleven at both sizes, about half an hour of one core).
  if [ $kind = release ]; then
    echo "== sweep"
    JOBS=$JOBS sh scripts/sweep.sh $dir --size 321x201 || status=1
    JOBS=$JOBS sh scripts/sweep.sh $dir --size 1600x1200 --horizon-step 250 || status=1
  fi
done
# The Windows build under wine: its programs, the scripted and networked hashes, the window,
# full-screen and OpenGL frames against the release build's (scripts/windows.sh).
KOLTA_LINUX_BUILD=build-ci-release sh scripts/windows.sh || status=1
# The same scripted run gives the same world hash from g++ and clang, optimised and debug.
sh scripts/determinism.sh || status=1
# Every fuzz target for a bounded time (clang, libFuzzer, ASan and UBSan).
sh scripts/fuzz.sh || status=1
exit $status
