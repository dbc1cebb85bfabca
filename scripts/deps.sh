#!/bin/sh
# Installs the Debian packages the build, the game and the tests need; only what is missing.
set -e
PKGS="build-essential cmake pkg-config python3 clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libsdl2-dev libgl1 libegl1
libgl1-mesa-dri libvorbis-dev libpng-dev xvfb xauth xdotool imagemagick libjpeg-dev zlib1g-dev zip"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
