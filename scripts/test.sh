#!/usr/bin/env bash
# Builds hauler and runs every test: the format check, a Debug build with warnings as errors,
# then the sanitizer build (ASan and UBSan) over the same tests, then the
# fuzzers for a bounded time each, then the web build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The code follows .clang-format (checked first: it takes a second).
bash scripts/format_check.sh

jobs=$(nproc)
# The timeout only catches a hang: the longest tests play a whole level set
# (about 3 minutes in Debug on a loaded machine, more under the sanitizers).
run_suite() {
  local dir=$1 type=$2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DHAULER_WERROR=ON >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 900
}

run_suite build Debug
# intercept_tls_get_addr=0: GCC 12's sanitizer runtime misreads some of the
# GL driver's thread-local blocks as old glibc ones, and the leak checker's
# tracer then crashes as a window test exits (on many cores every time).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize Sanitize

# ---- Fuzzing: every harness of fuzz/ for FUZZ_SECONDS (default 60) each,
# all at once, in its own clang build (build-fuzz).
bash scripts/fuzz.sh

# ---- The web build: WebAssembly, a few levels under node, the browser test.
bash scripts/web.sh test
