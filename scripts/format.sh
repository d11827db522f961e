#!/usr/bin/env bash
# Lays out the tracked C++ sources by .clang-format.
#   scripts/format.sh          formats the files in place
#   scripts/format.sh --check  lists the files that would change; exits 1 if any would
# Tables laid out by hand (rows of code points, keyword lists) keep their layout.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" >/dev/null || { echo "format.sh: $formatter not found (apt-get install clang-format)" >&2; exit 2; }
keep_layout='^(vcl/CodePages\.cpp|vclui/RtfKeywords_p\.h)$'
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -Ev "$keep_layout")
if [ "${1:-}" = --check ]; then
  # One line a file that would change; the formatter names each with its first misplaced line.
  changed=$(printf '%s\0' "${files[@]}" |
            xargs -0 -n 50 -P 2 "$formatter" --style=file --dry-run -Werror 2>&1 >/dev/null |
            sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
  [ -z "$changed" ] && exit 0
  echo "$changed"
  exit 1
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" --style=file -i
