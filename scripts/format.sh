#!/usr/bin/env bash
# Lays out the tracked C++ sources by .clang-format.
#   scripts/format.sh          formats the files in place
#   scripts/format.sh --check  lists the files that would change; exits 1 if any would
# Tables laid out by hand (rows of code points, keyword lists) keep their layout.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" >/dev/null || { echo "format.sh: $formatter not found (apt-get install clang-format)" >&2; exit 2; }
keep_layout='^(vcl/CodePages\.cpp|vclui/RtfKeywords\.h)$'
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -Ev "$keep_layout")
if [ "${1:-}" = --check ]; then
  changed=0
  for f in "${files[@]}"; do
    if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then echo "$f"; changed=1; fi
  done
  exit $changed
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" --style=file -i
