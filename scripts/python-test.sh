#!/usr/bin/env bash
# Installs the Python package into a fresh virtual environment and runs its tests.
#   scripts/python-test.sh               the package builds the compression half itself
#   scripts/python-test.sh BUILD_DIR     reuses that CMake build (only the module is added)
#   PYTHON=~/.pyenv/shims/python3 ...    another interpreter (default: Debian's /usr/bin/python3)
# pytest's exit status 5 (no test ran) fails the run under CI=true: a suite that tests
# nothing must not pass there.
set -euo pipefail
cd "$(dirname "$0")/.."
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
if [ -n "${1:-}" ]; then
  export BREVIX_CMAKE_BUILD_DIR=$1
  export BREVIX_TOOL=${BREVIX_TOOL:-$PWD/$1/bin/brevix}
fi
# Another interpreter may lack wheel (setuptools before 70.1 builds wheels only with it) or
# pytest: Debian's pure-Python ones stand in, since nothing can be fetched.
debian=/usr/lib/python3/dist-packages
build_path=${PYTHONPATH:-}
if ! "$work/venv/bin/python" -c "import wheel" 2>/dev/null && [ -d "$debian/wheel" ]; then
  mkdir "$work/wheel"
  ln -s "$debian"/wheel "$debian"/wheel-*info "$work/wheel/"
  build_path=$work/wheel
fi
PYTHONPATH=$build_path "$work/venv/bin/pip" install -q --no-build-isolation --no-index ./python
test_path=${PYTHONPATH:-}
"$work/venv/bin/python" -c "import pytest" 2>/dev/null || test_path=$debian
status=0
# From the top of the clone, so that `import brevix` finds the installed package.
PYTHONPATH=$test_path "$work/venv/bin/python" -m pytest -q -p no:cacheprovider python/tests || status=$?
if [ "$status" -eq 5 ]; then
  echo "python-test: no Python test ran" >&2
  [ "${CI:-}" = true ] || status=0
fi
exit "$status"
