#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh                          Release build in build/
#   SANITIZE=1 scripts/test.sh               Debug build with AddressSanitizer and UBSan in build-asan/
#   SHAPE=compression scripts/test.sh        the compression half alone, as on a machine without
#                                            Qt, SQLite and PostgreSQL (build-compression/), and
#                                            the Python package over it (scripts/python-test.sh)
# The full shape asks for the database and graphics sides explicitly, so a missing package
# fails the build instead of leaving their tests out. Where ccache is installed it caches
# the objects by paths relative to the repository, so builds in other folders (and the
# compression shape after a Release build) reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
shape=${SHAPE:-full}
case "$shape" in
  full) options=(-DBREVIX_WITH_DB=ON -DBREVIX_WITH_GUI=ON) ;;
  compression) options=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_PostgreSQL=ON) ;;
  *) echo "SHAPE is full or compression, not $shape" >&2; exit 2 ;;
esac
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ "${SANITIZE:-0}" = 1 ]; then
  dir=${BUILD_DIR:-build-asan}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBREVIX_SANITIZE=ON -DBREVIX_BUILD_BENCH=OFF \
        -DBREVIX_WERROR=${WERROR:-OFF} "${options[@]}" >/dev/null
else
  default_dir=build
  [ "$shape" = compression ] && default_dir=build-compression
  dir=${BUILD_DIR:-$default_dir}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBREVIX_WERROR=${WERROR:-OFF} "${options[@]}" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$dir" && ctest --output-on-failure -j "$(nproc)")
# The Python package over this build: only its module is compiled in addition.
if [ "$shape" = compression ] && [ "${SANITIZE:-0}" != 1 ]; then
  bash scripts/python-test.sh "$dir"
fi
