#!/usr/bin/env bash
# The main job: builds the brevix tool and archives real files that every Debian machine
# carries (the licence texts in /usr/share/common-licenses and the program /usr/bin/bash)
# with each method; lists, tests and extracts the archives, compares every extracted file
# with its original, and sets size and time next to gzip -6 of the same files.
# Then the database side: builds the notes program, which makes a new SQLite file of
# sample notes with compressed columns; lists those columns with brevix db list, expands
# them in SQL, and draws the notes window and the designer's palette page into PNG files
# under build/demo/, whose paths it prints.
#   scripts/demo.sh [FILE_OR_DIR...]   other files or directories to archive instead
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== checking the build tools (scripts/install-deps.sh)"
bash scripts/install-deps.sh
echo "== configuring build/ (cmake)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# A first build takes a minute or more: show cmake's progress lines, not silence.
echo "== building the brevix tool (cmake --build build --target brevix-cli)"
cmake --build build -j "$(nproc)" --target brevix-cli | { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; }
brevix="$PWD/build/bin/brevix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="$work/input"
mkdir -p "$input"
if [ $# -gt 0 ]; then
  cp -rL "$@" "$input/"
else
  # Regular files only: the links there are second names for the same texts.
  mkdir "$input/common-licenses"
  find /usr/share/common-licenses -maxdepth 1 -type f -exec cp -p {} "$input/common-licenses/" \;
  cp -p /usr/bin/bash "$input/"
fi
files=$(find "$input" -type f | wc -l)
original=$(find "$input" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
millis() { date +%s%3N; }

echo "== $files files, $original bytes"
echo
echo "== brevix add -r -C input demo.bvx .      (lh5, the default method)"
"$brevix" add -r -C "$input" "$work/demo.bvx" .
echo
echo "== brevix list demo.bvx"
"$brevix" list "$work/demo.bvx"
echo
echo "== brevix test demo.bvx"
"$brevix" test -q "$work/demo.bvx" && echo "every entry expands and matches its checksum"
echo
echo "== brevix compress and expand through a pipe"
"$brevix" compress -m lzh - -o - < "$input/bash" | "$brevix" expand - -o - | cmp - "$input/bash" \
  && echo "bash -> compress -> expand: identical"
echo

row() { printf '%-10s %12s %8s %10s %10s  %s\n' "$@"; }
ratio() { awk -v c="$1" -v o="$original" 'BEGIN { printf "%.1f%%", 100 * c / o }'; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f s", ms / 1000 }'; }

echo "== every method, and the levels of lzh and lh5 (reference unless named): archive, test,"
echo "   extract into a new directory, compare with the originals"
row method bytes ratio pack unpack check
for choice in none rle lzh lh5 lzh:fast lzh:normal lzh:max lh5:fastest lh5:fast lh5:normal lh5:max; do
  method=${choice%%:*}
  level=reference
  [ "$choice" = "$method" ] || level=${choice#*:}
  archive="$work/demo-$method-$level.bvx"
  out="$work/out-$method-$level"
  t0=$(millis)
  "$brevix" add -q -r -m "$method" --level "$level" -C "$input" "$archive" .
  t1=$(millis)
  "$brevix" test -q "$archive"
  t2=$(millis)
  "$brevix" extract -q -p -C "$out" "$archive"
  t3=$(millis)
  diff -r "$input" "$out" >/dev/null && check=identical || { check=DIFFERENT; status=1; }
  size=$(stat -c %s "$archive")
  row "${choice/:/ }" "$size" "$(ratio "$size")" "$(seconds $((t1 - t0)))" "$(seconds $((t3 - t2)))" "$check"
done

# gzip -6 of the same files, one .gz per file, for comparison.
gz="$work/gzip"
mkdir -p "$gz"
t0=$(millis)
(cd "$input" && find . -type f | while read -r f; do mkdir -p "$gz/$(dirname "$f")"; gzip -6 -c "$f" > "$gz/$f.gz"; done)
t1=$(millis)
(cd "$gz" && find . -name '*.gz' | while read -r f; do gzip -d -c "$f" > /dev/null; done)
t2=$(millis)
size=$(find "$gz" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
row "gzip -6" "$size" "$(ratio "$size")" "$(seconds $((t1 - t0)))" "$(seconds $((t2 - t1)))" "(reference: one gzip per file)"
echo
echo "ratio: archive size in percent of the original $original bytes (smaller is better)"

echo
echo "== the database side: building the notes program, the SQL functions and the designer"
echo "   (cmake --build build --target brevix-notes brevix_sqlite brevix-designer)"
cmake --build build -j "$(nproc)" --target brevix-notes brevix_sqlite brevix-designer | { grep --line-buffered -E '^\[ *[0-9]+%\]' || true; }
demo="$PWD/build/demo"
mkdir -p "$demo"
rm -f "$demo/notes.db" "$demo/notes.db-wal" "$demo/notes.db-shm"
# Without a key, so that the SQL below reads the values; BREVIX_KEY=N would lock them.
quietly() { env -u BREVIX_KEY XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$@"; }
echo
echo "== brevix-notes --screenshot notes-window.png notes.db   (a new database gets sample notes)"
quietly "$PWD/build/bin/brevix-notes" --screenshot "$demo/notes-window.png" "$demo/notes.db"
echo "notes.db: $(stat -c %s "$demo/notes.db") bytes"
echo
echo "== brevix db list notes.db   (the compressed columns: values, stored and plain bytes, methods)"
quietly "$brevix" db list "$demo/notes.db"
echo
echo "== SQL: the SQLite extension libbrevix_sqlite expands the columns (sqlite3 .load)"
extension="$PWD/build/lib/libbrevix_sqlite"
sqlite3 -header -column "$demo/notes.db" ".load '$extension'" \
  "SELECT id, title, length(note) AS note_stored, length(brevix_expand(note)) AS note_plain,
          length(picture) AS picture_stored, length(brevix_expand(picture)) AS picture_plain FROM notes"
echo
echo "== SQL: SELECT brevix_expand(note) FROM notes WHERE id = 1"
sqlite3 "$demo/notes.db" ".load '$extension'" "SELECT brevix_expand(note) FROM notes WHERE id = 1" | tr -d '\r'
echo
echo "== brevix-designer palette --png palette.png brevixdb   (the package's components on the designer's palette)"
quietly "$PWD/build/bin/brevix-designer" palette --png "$demo/palette.png" brevixdb
echo
echo "pictures:"
echo "  $demo/notes-window.png   the notes window (build/bin/brevix-notes $demo/notes.db opens it on a desktop)"
echo "  $demo/palette.png        the palette page with the brevixdb package installed"
echo "database:"
echo "  $demo/notes.db"
exit "${status:-0}"
