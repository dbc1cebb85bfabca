#!/bin/sh
# The Windows cross build's own needs: the Debian packages (only those missing), and the Ogg
# music library cross-built for mingw-w64 from Debian's own source packages of libogg and
# libvorbis into build-windows/deps (kept there: a second run finds it and does nothing).
# Usage: sh scripts/windowsdeps.sh [DEPS_DIR]
set -e
cd "$(dirname "$0")/.."
DEPS=${1:-$(pwd)/build-windows/deps}
HOST=x86_64-w64-mingw32

sh scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick cmake make pkg-config

if [ -f "$DEPS/lib/libvorbisfile.a" ] && [ -f "$DEPS/lib/pkgconfig/vorbisfile.pc" ]; then
  exit 0
fi

# Debian's source packages through a private list: the system's own lists stay as they are.
work=$(pwd)/build-windows/src
mkdir -p "$work/lists/partial" "$DEPS"
src=""
for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -q 'debian/\?$' "$f" && src=$f && break
done
uri=$(awk '/^URIs:/ && $2 ~ /debian\/?$/ {print $2; exit}' "$src" 2>/dev/null)
key=$(awk '/^Signed-By:/ {print $2; exit}' "$src" 2>/dev/null)
[ -n "$uri" ] || uri=http://deb.debian.org/debian
[ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$work/src.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: $key
EOF
opts="-o Dir::Etc::sourcelist=$work/src.sources -o Dir::Etc::sourceparts=/dev/null -o Dir::State::Lists=$work/lists"
(cd "$work" && apt-get $opts update -qq >/dev/null && apt-get $opts source --download-only libogg libvorbis >/dev/null)

export CFLAGS="-O2"
for lib in libogg libvorbis; do
  tarball=$(ls "$work"/${lib}_*.orig.tar.* | head -n1)
  rm -rf "$work/$lib-build"
  mkdir -p "$work/$lib-build"
  tar -xf "$tarball" -C "$work/$lib-build" --strip-components=1
  (cd "$work/$lib-build" &&
    PKG_CONFIG_LIBDIR="$DEPS/lib/pkgconfig" ./configure --host=$HOST --prefix="$DEPS" --disable-shared \
      --enable-static --disable-docs --disable-examples --disable-oggtest --with-ogg="$DEPS" >/dev/null &&
    make -j8 >/dev/null 2>&1 && make install >/dev/null 2>&1)
done
# A static link needs every library named in order; the .pc files name only the first.
sed -i 's/^Libs: .*/Libs: -L${libdir} -lvorbisfile -lvorbis -logg/' "$DEPS/lib/pkgconfig/vorbisfile.pc"
echo "windowsdeps: libogg and libvorbis built for $HOST in $DEPS"
