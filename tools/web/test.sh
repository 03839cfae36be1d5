#!/usr/bin/env bash
# Runs the browser build's end-to-end test (tests/web/e2e_test.mjs) against build/web in
# Debian's headless Chromium. Prints one line and succeeds when there is nothing to test:
# no browser build yet, or a Node.js without a WebSocket client (Node 20.10 and later have one).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
if [ ! -f build/web/index.html ]; then
  echo "web end-to-end test skipped: no browser build (./build.sh web makes one)"
  exit 0
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p build/web-test
# The compatibility headers, compiled as the browser build compiles them, run under Node.js.
em++ -std=c++20 -Wall -Wextra -Werror -isystem src/platform/web/compat -sSINGLE_FILE=1 \
  tests/web/charconv_test.cpp -o build/web-test/charconv_test.js
node build/web-test/charconv_test.js

flags=()
if ! node -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null; then
  if node --experimental-websocket -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' 2>/dev/null; then
    flags=(--experimental-websocket)
  else
    echo "web end-to-end test skipped: this Node.js ($(node --version 2>/dev/null || echo missing)) has no WebSocket client"
    exit 0
  fi
fi
exec node "${flags[@]}" tests/web/e2e_test.mjs --web build/web --out build/web-test "$@"
