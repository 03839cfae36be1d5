#!/usr/bin/env bash
# The browser build: installs the Debian packages it needs, builds the libraries once
# (tools/web/build-deps.sh, cached in build/web-deps), stages the assets with fonts cut to
# the game's characters, compiles the game into build/web (index.html, index.js,
# index.wasm, index.data) and finishes the page there (icons, manifest, service worker,
# compressed copies: tools/web/finish_page.py).
#   tools/web/build.sh            build
#   tools/web/build.sh --serve    build, then serve build/web on 127.0.0.1 and print the address
#                                 (tools/web/serve.mjs: the compressed copies, the right types)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

PACKAGES=(emscripten nodejs ninja-build cmake dpkg-dev tcl python3 python3-fonttools python3-brotli nlohmann-json3-dev chromium
          fonts-dejavu-core fonts-droid-fallback fonts-nanum fonts-noto-cjk g++ pkg-config libsdl2-image-dev libpng-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages for the browser build: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}; [ "$jobs" -gt 6 ] && jobs=6
tools/web/build-deps.sh
# Debian's fontTools belongs to Debian's Python, whatever python3 comes first on the PATH.
/usr/bin/python3 tools/web/stage_assets.py assets build/web-stage
if [ ! -f build/web-cmake/CMakeCache.txt ]; then
  emcmake cmake -S tools/web -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DBP_WEB_DEPS="$repo/build/web-deps/prefix" -DBP_WEB_STAGE="$repo/build/web-stage" -DBP_WEB_OUT="$repo/build/web" >/dev/null
fi
cmake --build build/web-cmake -j "$jobs"
for f in index.wasm index.js index.data; do
  printf '  %-11s %8d bytes, %8d gzip-compressed\n' "$f" "$(stat -c %s "build/web/$f")" "$(gzip -9c "build/web/$f" | wc -c)"
done
# The page's icons are drawn by a small native program with the game's SVG rasteriser
# (SDL2_image); then the manifest, the service worker and the compressed copies.
tool=build/web-tools/icon_png
if [ ! -x "$tool" ] || [ tools/web/icon_png.cpp -nt "$tool" ]; then
  mkdir -p build/web-tools
  # shellcheck disable=SC2046
  g++ -O2 -std=c++17 -Wall -Wextra -Werror tools/web/icon_png.cpp $(pkg-config --cflags --libs SDL2_image libpng) -o "$tool"
fi
/usr/bin/python3 tools/web/finish_page.py build/web assets "$tool"

if [ "${1:-}" = "--serve" ]; then
  exec node tools/web/serve.mjs build/web "${PORT:-8018}"
fi
