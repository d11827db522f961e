#!/usr/bin/env bash
# Builds the benchmark corpus from files that every machine of this kind carries, and
# checks each result against its recorded SHA-256.
#   bench/make_corpus.sh [OUTDIR]      (default: build/corpus)
set -euo pipefail
out=${1:-build/corpus}
mkdir -p "$out"
export LC_ALL=C

# Concatenation of every info page, in sorted order.
find /usr/share/info -maxdepth 1 -name '*.gz' | sort | xargs zcat > "$out/text.txt"
# The C++ standard library headers, sorted by path, cut to 6 MiB.
(find /usr/include/c++/12 -type f | sort | xargs cat 2>/dev/null || true) | head -c 6291456 > "$out/source.cpp"
cp /usr/lib/x86_64-linux-gnu/libpython3.11.so.1.0 "$out/binary.so"
cp /usr/share/java/guava.jar "$out/compressed.jar"

status=0
while read -r sum name; do
  actual=$(sha256sum "$out/$name" | cut -d' ' -f1)
  if [ "$actual" != "$sum" ]; then
    echo "corpus: $name differs from the recorded file (sha256 $actual)" >&2
    status=1
  fi
done < "$(dirname "$0")/corpus.sha256"
exit $status
