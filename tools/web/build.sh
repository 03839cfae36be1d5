#!/usr/bin/env bash
# The browser build: installs the Debian packages it needs, builds the libraries once
# (tools/web/build-deps.sh, cached in build/web-deps), stages the assets with fonts cut to
# the game's characters, and compiles the game into build/web (index.html, index.js,
# index.wasm, index.data).
#   tools/web/build.sh            build
#   tools/web/build.sh --serve    build, then serve build/web on 127.0.0.1 and print the address
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

PACKAGES=(emscripten nodejs ninja-build cmake dpkg-dev tcl python3 python3-fonttools nlohmann-json3-dev chromium
          fonts-dejavu-core fonts-droid-fallback fonts-nanum fonts-noto-cjk)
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

jobs=$(nproc 2>/dev/null || echo 2); [ "$jobs" -gt 6 ] && jobs=6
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

if [ "${1:-}" = "--serve" ]; then
  port=${PORT:-8018}
  echo "Serving build/web at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
fi
