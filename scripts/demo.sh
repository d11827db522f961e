#!/usr/bin/env bash
# The main job: builds the project and compresses and expands real files with every method.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target roundtrip
build/bin/roundtrip "$@"
