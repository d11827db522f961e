#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan, and runs each for a
# bounded time over a copy of its seed corpus. Fails on any crash, leak, timeout or
# out-of-memory report.
#   bash fuzz/run-all.sh [build-dir] [seconds-per-target] [target...]
# Without a time per target, the default targets share 600 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}
seconds=${2:-}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(expand decode roundtrip archive form dbfile rtf bitmap cblob controls sqlfunc values pkgsyms)
[ -n "$seconds" ] || seconds=$(( 600 / ${#targets[@]} ))

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DBREVIX_LIBFUZZER=ON -DBREVIX_BUILD_BENCH=OFF -DBREVIX_WITH_DB=ON -DBREVIX_WITH_GUI=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=64}
# Font caches that fontconfig keeps for the whole process are not leaks of the targets.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The archive target writes real files; memory-backed storage keeps it fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
status=0
for t in "${targets[@]}"; do
  work="$dir/fuzz-run/$t"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/corpus/"$t"/* "$work/corpus/"
  echo "== fuzz_$t: ${seconds}s"
  # One job at a time; -rss_limit_mb and -malloc_limit_mb hold every input to a
  # bounded amount of memory beyond the output budget of the targets.
  if ! "$dir/bin/fuzz_$t" "$work/corpus" -max_total_time="$seconds" -timeout=20 \
       -rss_limit_mb=1024 -malloc_limit_mb=64 -max_len=32768 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1; then
    status=1
    echo "fuzz_$t FAILED; last lines of $work/log:"
    tail -n 60 "$work/log"
  else
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|#[0-9]+ +DONE" "$work/log" || true
  fi
done
exit $status
