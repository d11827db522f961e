#!/usr/bin/env bash
# Instructions of whole `brevix` processes next to public tools doing the same job on
# the same data, counted with callgrind in one run:
#   compress  lh5, lzh          vs  gzip -6
#   expand    lh5               vs  gzip -d, and bsdtar extracting the same -lh5- data
#   expand    lzh               vs  lhasa extracting the same data as an -lh1- entry
#   compress  lh5, lzh at every level  vs  gzip -6 (max: gzip -9), with coded sizes
#             against the reference level on every corpus file (first build only)
#
#   bench/callgrind_ratios.sh CORPUS_DIR BUILD_DIR [BUILD_DIR...]
#
# Each BUILD_DIR holds bin/brevix and lib/; several of them (say, a copy of the build
# before a change and the build after it) are measured side by side, and their coded
# outputs must be identical. Inputs are the first 4 MiB of text.txt and source.cpp.
# CPU-heavy (a few minutes): run it deliberately, not in a loop.
set -euo pipefail
corpus=$1
shift
[ $# -ge 1 ] || { echo "usage: $0 CORPUS_DIR BUILD_DIR..." >&2; exit 2; }
for tool in valgrind gzip lhasa bsdtar python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of one whole process (its output goes to a file or /dev/null).
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" 2>&1 >/dev/null \
    | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# One level-0 LHA entry around coded data: METHOD CODED ORIGINAL OUT
wrap() {
  python3 - "$@" <<'EOF'
import sys
method, coded, original, out = sys.argv[1], open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read(), sys.argv[4]
table = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    table.append(c)
crc = 0
for c in original:
    crc = (crc >> 8) ^ table[(crc ^ c) & 0xFF]
name = b'data'
h = method.encode() + len(coded).to_bytes(4, 'little') + len(original).to_bytes(4, 'little')
h += (0x5A210000).to_bytes(4, 'little') + bytes([0x20, 0, len(name)]) + name + crc.to_bytes(2, 'little')
open(out, 'wb').write(bytes([len(h), sum(h) & 0xFF]) + h + coded + b'\0')
EOF
}

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

printf '%-8s %-14s %14s %14s %s\n' data job brevix peer ratio
for name in text.txt source.cpp; do
  in="$work/$name"
  head -c 4194304 "$corpus/$name" > "$in"
  gzip -6 -c "$in" > "$in.gz"
  first=$1
  for m in lh5 lzh; do
    LD_LIBRARY_PATH="$first/lib" "$first/bin/brevix" compress -q -m $m "$in" -o "$in.$m.bvx"
    tail -c +22 "$in.$m.bvx" > "$in.$m.coded"
  done
  wrap -lh5- "$in.lh5.coded" "$in" "$in.lh5.lzh"
  wrap -lh1- "$in.lzh.coded" "$in" "$in.lzh.lzh"
  lhasa -pq "$in.lzh.lzh" | cmp -s - "$in" || { echo "lhasa does not read the -lh1- data back" >&2; exit 1; }
  bsdtar -xOf "$in.lh5.lzh" | cmp -s - "$in" || { echo "bsdtar does not read the -lh5- data back" >&2; exit 1; }

  gzip6=$(count gzip -6 -c "$in")
  gunzip=$(count gzip -dc "$in.gz")
  lhasa=$(count lhasa -pq "$in.lzh.lzh")
  bsdtar=$(count bsdtar -xOf "$in.lh5.lzh")
  for build in "$@"; do
    # The tool replaces no file, so each run writes to a fresh one.
    run() { rm -f "$work/out"; LD_LIBRARY_PATH="$build/lib" count "$build/bin/brevix" "$@"; }
    echo "# $build"
    for m in lh5 lzh; do
      n=$(run compress -q -m $m "$in" -o "$work/out")
      cmp -s "$work/out" "$in.$m.bvx" || { echo "$build: $m output differs from $first" >&2; exit 1; }
      printf '%-8s %-14s %14s %14s %s\n' "$name" "$m compress" "$n" "$gzip6" "$(ratio "$n" "$gzip6") x gzip -6"
    done
    n=$(run expand -q "$in.lh5.bvx" -o "$work/out")
    cmp -s "$work/out" "$in" || { echo "$build: lh5 expansion differs" >&2; exit 1; }
    printf '%-8s %-14s %14s %14s %s\n' "$name" "lh5 expand" "$n" "$gunzip" "$(ratio "$n" "$gunzip") x gzip -d"
    printf '%-8s %-14s %14s %14s %s\n' "$name" "lh5 expand" "$n" "$bsdtar" "$(ratio "$n" "$bsdtar") x bsdtar"
    n=$(run expand -q "$in.lzh.bvx" -o "$work/out")
    cmp -s "$work/out" "$in" || { echo "$build: lzh expansion differs" >&2; exit 1; }
    printf '%-8s %-14s %14s %14s %s\n' "$name" "lzh expand" "$n" "$lhasa" "$(ratio "$n" "$lhasa") x lhasa"
  done
done

# Every level of each LZ method. Each level's output must read back with our decoder and
# the peers (bsdtar and lhasa for -lh5-, lhasa for -lh1-); sizes are against `reference`.
# Instructions are counted on text and source, where the goals are set.
levels="reference fastest fast normal max"
methods="lh5 lzh"
first=$1
echo
printf '%-15s %-4s %-9s %14s %-18s %10s %9s\n' data meth level instructions ratio size "vs ref"
for name in text.txt source.cpp binary.so compressed.jar; do
  in="$work/$name"
  head -c 4194304 "$corpus/$name" > "$in"
  measured=false
  case $name in text.txt | source.cpp) measured=true ;; esac
  if $measured; then
    gzip6=$(count gzip -6 -c "$in")
    gzip9=$(count gzip -9 -c "$in")
  fi
  for m in $methods; do
    ref=
    for level in $levels; do
      out="$work/out.bvx"
      rm -f "$out"
      LD_LIBRARY_PATH="$first/lib" "$first/bin/brevix" compress -q -m $m --level $level "$in" -o "$out"
      tail -c +22 "$out" > "$work/coded"
      rm -f "$work/back"
      LD_LIBRARY_PATH="$first/lib" "$first/bin/brevix" expand -q "$out" -o "$work/back"
      cmp -s "$work/back" "$in" || { echo "$m $level: our decoder does not read $name back" >&2; exit 1; }
      if [ $m = lh5 ]; then
        wrap -lh5- "$work/coded" "$in" "$work/entry.lzh"
        bsdtar -xOf "$work/entry.lzh" | cmp -s - "$in" || { echo "lh5 $level: bsdtar does not read $name back" >&2; exit 1; }
      else
        wrap -lh1- "$work/coded" "$in" "$work/entry.lzh"
      fi
      lhasa -pq "$work/entry.lzh" | cmp -s - "$in" || { echo "$m $level: lhasa does not read $name back" >&2; exit 1; }
      size=$(stat -c %s "$work/coded")
      [ -n "$ref" ] || ref=$size
      vsref=$(python3 -c "print(f'{($size - $ref) * 100 / $ref:+.2f}%')")
      n=- r=-
      if $measured; then
        rm -f "$out"
        n=$(LD_LIBRARY_PATH="$first/lib" count "$first/bin/brevix" compress -q -m $m --level $level "$in" -o "$out")
        if [ $level = max ]; then r="$(ratio "$n" "$gzip9") x gzip -9"; else r="$(ratio "$n" "$gzip6") x gzip -6"; fi
      fi
      printf '%-15s %-4s %-9s %14s %-18s %10s %9s\n' "$name" $m $level "$n" "$r" "$size" "$vsref"
    done
  done
done
