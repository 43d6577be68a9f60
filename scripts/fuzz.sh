#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang and runs each for a
# bounded time: FUZZ_SECONDS each (default 60), all at once. Every run first
# replays the seed corpus and the kept crash inputs. A crash, a hang or a
# sanitizer report fails the script and leaves the input in
# build-fuzz/artifacts/<harness>/; keep it in fuzz/regressions/<harness>/
# once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds=${FUZZ_SECONDS:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
harnesses=(scene_file json_document settings_store options level_set)

cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release -DHAULER_FUZZ=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

# The settings store syncs the disk on every save; memory is faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
for h in "${harnesses[@]}"; do
  work="$dir/corpus/$h"
  artifacts="$dir/artifacts/$h"
  mkdir -p "$work" "$artifacts"
  "$dir/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "fuzz/corpus/$h" "fuzz/regressions/$h" >"$dir/$h.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$h.log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $h: no fault in ${runs:-?} runs over ${seconds}s"
  else
    failed=1
    echo "fuzz: $h FAILED; the log follows, the input is in $dir/artifacts/$h/"
    tail -n 60 "$dir/$h.log"
  fi
done
exit "$failed"
