#!/usr/bin/env bash
# brevix db compress on a PostgreSQL column, the server's rewrite (the brevix extension
# installed) against the tool's own (the same rows in a database without it), in one run:
# 10,000 rows of 2 KB text, one thread, the same method and level. Both columns must end
# with the same bytes.
#   bench/pg_rewrite.sh BUILD_DIR [LEVEL]    (the extension installed from BUILD_DIR first)
set -euo pipefail
build=$(readlink -f "${1:?build directory}")
level=${2:-reference}
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$build/bin/brevix
state=$(mktemp -d /tmp/brevix-pgbench.XXXXXX)
trap 'bash "$here/tests/vcldb/pg-server.sh" stop "$state"; rm -rf "$state"' EXIT
CI=true bash "$here/tests/vcldb/pg-server.sh" start "$state"
server=$(cat "$state/conninfo")

# Deterministic text: words of a skewed vocabulary, lines of 2048 bytes.
awk 'BEGIN { srand(7); for (i = 0; i < 3000; i++) { w = ""; n = 2 + int(rand() * 8);
       for (j = 0; j < n; j++) w = w substr("etaoinshrdlucmfwypvbgkqjxz", 1 + int(rand() * rand() * 26), 1); v[i] = w }
     for (r = 1; r <= 10000; r++) { t = ""; while (length(t) < 2048) t = t v[int(3000 * rand() ^ 3)] " ";
       print r "\t" substr(t, 1, 2048) } }' >"$state/rows.tsv"

# One thread and the level, where this tool's db compress takes them.
options=()
"$tool" db compress --help 2>&1 | grep -q -- ' -j' && options+=(-j 1)
"$tool" db compress --help 2>&1 | grep -q -- '--level' && options+=(--level "$level")
for db in server client; do
  psql "$server" -qX -c "CREATE DATABASE $db"
  psql "$server dbname=$db" -qX -v ON_ERROR_STOP=1 \
    -c "CREATE TABLE notes (id integer PRIMARY KEY, body bytea)" \
    -c "CREATE TEMP TABLE lines (id integer, body text)" -c "\\copy lines FROM '$state/rows.tsv'" \
    -c "INSERT INTO notes SELECT id, convert_to(body, 'UTF8') FROM lines" -c "VACUUM ANALYZE notes"
done
psql "$server dbname=server" -qX -c "CREATE EXTENSION brevix"

run() {
  local start end
  start=$(date +%s.%N)
  "$tool" db compress "${options[@]}" -m lh5 "$server dbname=$1" notes body >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
client=$(run client)
server_time=$(run server)
sums=$(for db in client server; do
  psql "$server dbname=$db" -qXAt -c "SELECT md5(string_agg(md5(body), '' ORDER BY id)) FROM notes"; done | sort -u | wc -l)
echo "client path: ${client} s, server path: ${server_time} s, ratio $(echo "scale=2; $client / $server_time" | bc)"
[ "$sums" = 1 ] && echo "same bytes in both columns" || { echo "the columns differ" >&2; exit 1; }
