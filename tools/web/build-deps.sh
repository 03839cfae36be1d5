#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, FreeType, SDL2_ttf,
# pugixml, SQLite) for WebAssembly from Debian's source packages, with Debian's
# emscripten, into build/web-deps/prefix. Each library is built once: a stamp file named after
# the source package's version marks it done, so a second run only checks the stamps.
# emscripten's own ports are never used (they download from the network).
#
# Usage: tools/web/build-deps.sh [ROOT]   (ROOT defaults to the repository's build/web-deps)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
root=${1:-$repo/build/web-deps}
src=$root/src
prefix=$root/prefix
logs=$root/logs
mkdir -p "$src" "$prefix/lib/pkgconfig" "$prefix/include" "$logs"
jobs=$(nproc 2>/dev/null || echo 2); [ "$jobs" -gt 6 ] && jobs=6
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# ---- source packages -------------------------------------------------------------------------
have_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

# Adds deb-src entries for the suites the machine already installs from (the same URIs,
# suites, components and keys as its deb entries), then refreshes the package lists.
add_deb_src() {
  local out=/etc/apt/sources.list.d/blockpuzzle-deb-src.sources
  if [ "$(id -u)" -ne 0 ]; then
    echo "No deb-src entry is configured; as root, add one for the suites of your deb entries, then run again." >&2
    exit 1
  fi
  python3 - "$out" <<'PY'
import glob, re, sys
stanzas = []
# deb822 files: every stanza whose types include deb, copied with the type deb-src.
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for block in re.split(r'\n\s*\n', open(path, encoding='utf-8').read()):
        fields, key = {}, None
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            if line[0].isspace() and key:
                fields[key] += '\n' + line
                continue
            key, _, value = line.partition(':')
            key = key.strip()
            fields[key] = value.strip()
        if 'deb' in fields.get('Types', '').split() and fields.get('Enabled', 'yes') != 'no':
            fields['Types'] = 'deb-src'
            stanzas.append('\n'.join(f'{k}: {v}' for k, v in fields.items()))
# one-line files: every "deb" line as a "deb-src" line.
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        lines = open(path, encoding='utf-8').read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r'\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)', line)
        if m:
            opts = m.group(1) or ''
            comps = m.group(4).split()
            stanza = f'Types: deb-src\nURIs: {m.group(2)}\nSuites: {m.group(3)}\nComponents: {" ".join(comps)}'
            sk = re.search(r'signed-by=(\S+?)\]?(\s|$)', opts)
            if sk:
                stanza += f'\nSigned-By: {sk.group(1)}'
            stanzas.append(stanza)
if not stanzas:
    sys.exit('no deb entry found to derive a deb-src entry from')
open(sys.argv[1], 'w', encoding='utf-8').write('\n\n'.join(stanzas) + '\n')
PY
  echo "No deb-src entry was configured: added $out (the suites of the existing deb entries) and refreshed the package lists."
  DEBIAN_FRONTEND=noninteractive apt-get update >"$logs/apt-update.log" 2>&1
}

# Fetches and unpacks a source package once; prints its folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source "$pkg" >"$logs/source-$pkg.log" 2>&1) || {
      echo "apt-get source $pkg failed; see $logs/source-$pkg.log" >&2
      exit 1
    }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -n1)
  fi
  echo "$dir"
}

# ---- building --------------------------------------------------------------------------------
COMMON_CMAKE=(
  -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

done_stamp() { echo "$prefix/.built-$1"; }

cmake_lib() {  # name source-dir [cmake options...]
  local name=$1 dir=$2; shift 2
  local stamp; stamp=$(done_stamp "$name-$(basename "$dir")")
  [ -f "$stamp" ] && return 0
  echo "Building $name for WebAssembly ($(basename "$dir")), log in $logs/$name.log"
  local b=$root/build-$name
  rm -rf "$b"
  {
    emcmake cmake -S "$dir" -B "$b" "${COMMON_CMAKE[@]}" "$@" &&
      cmake --build "$b" -j "$jobs" &&
      cmake --install "$b"
  } >"$logs/$name.log" 2>&1 || { echo "Building $name failed; see $logs/$name.log" >&2; tail -n 20 "$logs/$name.log" >&2; exit 1; }
  touch "$stamp"
}

write_pc() {  # name version libs [requires]
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 built for WebAssembly
Version: $2
Requires: ${4:-}
Libs: -L\${libdir} $3
Cflags: -I\${includedir} -I\${includedir}/SDL2
PC
}

command -v emcc >/dev/null || { echo "emcc is missing (Debian package emscripten)" >&2; exit 1; }
have_deb_src || add_deb_src

sdl=$(fetch libsdl2)
image=$(fetch libsdl2-image)
ttf=$(fetch libsdl2-ttf)
freetype=$(fetch freetype)
pugi=$(fetch pugixml)
sqlite=$(fetch sqlite3)

cmake_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_lib freetype "$freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2-image "$image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib sdl2-ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_lib pugixml "$pugi" -DPUGIXML_BUILD_TESTS=OFF

# SQLite: the amalgamation is made natively (needs tclsh), then compiled for the browser
# without threads and without loadable extensions. The browser's storage keeps whole files, so
# each save writes every changed file back: a write-ahead log that grows to megabytes before
# a checkpoint would be written out whole at every save. The browser build therefore has no
# write-ahead log (asking for one keeps the rollback journal, which leaves the small database
# file as the only one that changes), and the page, the only process that opens the file,
# locks it exclusively.
sqlite_flags="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_OMIT_WAL"
sqlite_stamp=$(done_stamp "sqlite3-$(basename "$sqlite")-$(echo "$sqlite_flags" | md5sum | cut -c1-8)")
if [ ! -f "$sqlite_stamp" ]; then
  echo "Building sqlite3 for WebAssembly ($(basename "$sqlite")), log in $logs/sqlite3.log"
  b=$root/build-sqlite3
  rm -rf "$b" && mkdir -p "$b"
  {
    (cd "$b" && "$sqlite/configure" --disable-tcl >/dev/null && make sqlite3.c) &&
      emcc -Os -c "$b/sqlite3.c" -o "$b/sqlite3.o" $sqlite_flags &&
      rm -f "$prefix/lib/libsqlite3.a" && emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o" &&
      cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  } >"$logs/sqlite3.log" 2>&1 || { echo "Building sqlite3 failed; see $logs/sqlite3.log" >&2; tail -n 20 "$logs/sqlite3.log" >&2; exit 1; }
  touch "$sqlite_stamp"
fi

# nlohmann-json is header-only: Debian's headers serve the browser build as they are.
if [ ! -d "$prefix/include/nlohmann" ]; then
  [ -f /usr/include/nlohmann/json.hpp ] || { echo "nlohmann/json.hpp is missing (Debian package nlohmann-json3-dev)" >&2; exit 1; }
  cp -r /usr/include/nlohmann "$prefix/include/"
fi

# The static installs of the SDL add-ons and SQLite bring no pkg-config files the web build
# can use; these describe the prefix.
write_pc SDL2_image 2 "-lSDL2_image" "sdl2"
write_pc SDL2_ttf 2 "-lSDL2_ttf -lfreetype" "sdl2"
write_pc sqlite3 3 "-lsqlite3"
echo "WebAssembly libraries ready in $prefix"
