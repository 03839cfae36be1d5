#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine.
#   ./build.sh play    install what is missing, build the release game alone (no tests, benchmarks
#                      or tools), start it
#   ./build.sh test    install what is missing, build debug, sanitizer, thread-sanitizer and browser
#                      builds, run every test in each, the kill test and short fuzz runs
# Other verbs: build (release only), bench (build and run the benchmarks), deps (install only),
# web [--serve] (the browser build in build/web; see tools/web/build.sh),
# fuzz [SECONDS] (build the fuzz targets with clang and run each for SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libpugixml-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-droid-fallback fonts-nanum fonts-noto-cjk
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

jobs() { local n; n=$(nproc 2>/dev/null || echo 2); [ "$n" -gt 8 ] && n=8; echo "$n"; }

# Configures and builds a preset: every target, or only the targets named after it.
build_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(jobs)" ${1:+--target "$@"}
}

# Runs every fuzz target for $1 seconds on a working copy of its seed corpus (the corpus in
# the repository stays as it is); stops at the first finding.
run_fuzz() {
  local seconds=$1 dir=build/fuzz/work t
  build_preset fuzz
  for t in saved_game string_table percentile shape_catalogue command_line automation; do
    mkdir -p "$dir/$t" "$dir/findings"
    rm -f "$dir/findings/$t-"*  # a finding of an earlier run is not this run's
    echo "fuzz_$t: ${seconds} s"
    ./build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
      -artifact_prefix="$dir/findings/$t-" "$dir/$t" "fuzz/corpus/$t" 2>&1 |
      grep -E "^(Done|stat::number_of_executed_units)|ERROR|invariant broken|SUMMARY" || true
    if ls "$dir/findings/$t-"* >/dev/null 2>&1; then
      echo "fuzz_$t found a problem: $(ls "$dir/findings/$t-"*)" >&2
      exit 1
    fi
  done
}

verb=${1:-play}
shift || true
case "$verb" in
  deps)  install_missing ;;
  build) install_missing; build_preset release ;;
  play)
    install_missing
    build_preset release blockpuzzle
    exec ./build/release/blockpuzzle "$@"
    ;;
  test)
    install_missing
    build_preset debug
    ctest --preset debug -j "$(jobs)"
    build_preset sanitize
    ctest --preset sanitize -j "$(jobs)"
    build_preset tsan
    ctest --preset tsan -j "$(jobs)"
    # Short runs of the kill test and of every fuzz target.
    python3 tools/kill_test.py --binary build/debug/blockpuzzle --kills 100
    run_fuzz 10
    # The browser build and its end-to-end test in headless Chromium (its libraries are
    # compiled once from Debian's source packages and cached in build/web-deps; cold, about
    # 6 minutes).
    tools/web/build.sh
    tools/web/test.sh
    ;;
  fuzz)
    install_missing
    run_fuzz "${1:-60}"
    ;;
  web) exec tools/web/build.sh "$@" ;;
  bench)
    install_missing
    build_preset release
    for b in build/release/bench/bench_*; do [ -x "$b" ] && "$b" "$@"; done
    ;;
  *) echo "usage: $0 play|test|build|bench|deps|web|fuzz [SECONDS]" >&2; exit 2 ;;
esac
