#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh              Release build in build/
#   SANITIZE=1 scripts/test.sh   Debug build with AddressSanitizer and UBSan in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${SANITIZE:-0}" = 1 ]; then
  dir=${BUILD_DIR:-build-asan}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBREVIX_SANITIZE=ON -DBREVIX_BUILD_BENCH=OFF \
        -DBREVIX_WERROR=${WERROR:-OFF} >/dev/null
else
  dir=${BUILD_DIR:-build}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBREVIX_WERROR=${WERROR:-OFF} >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dir" && ctest --output-on-failure -j "$(nproc)"
