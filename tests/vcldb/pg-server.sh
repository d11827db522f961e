#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a temporary directory and on a Unix socket
# only: never the machine's own server.
#   pg-server.sh start STATE [WATCH_PID]   start; STATE/conninfo then holds how to reach it,
#                                          or STATE/error why it could not start. With
#                                          WATCH_PID the server stops when that process ends.
#   pg-server.sh stop STATE                stop it and remove its files
#   pg-server.sh pause|resume STATE [MODE] stop it keeping its files (pg_ctl's shutdown
#                                          MODE, fast by default) / start it again
# Outside CI a server that cannot start is not an error (the tests skip); with CI=true it is.
set -uo pipefail
command=${1:?start or stop}
state=${2:?state directory}

stop_server() {
  local dir
  dir=$(cat "$state/server" 2>/dev/null) || return 0
  if [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 20 stop >/dev/null 2>&1 ||
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  rm -f "$state/server" "$state/conninfo"
}

# initdb refuses to run as root: the server then belongs to an unprivileged user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid="$owner" --regid="$(id -g "$owner")" --clear-groups -- "$@"
  else
    "$@"
  fi
}

fail() {
  echo "$1" >"$state/error"
  echo "PostgreSQL test server: $1" >&2
  stop_server
  [ "${CI:-}" = true ] && exit 1
  exit 0
}

mkdir -p "$state"
owner=nobody
getent passwd postgres >/dev/null && owner=postgres
bindir=$(pg_config --bindir 2>/dev/null)
[ -x "$bindir/initdb" ] || bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

case $command in
  stop)
    stop_server
    exit 0
    ;;
  pause|resume)
    dir=$(cat "$state/server")
    if [ "$command" = pause ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m "${3:-fast}" -w -t 60 stop >/dev/null
    else
      as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    fi
    exit
    ;;
  start)
    stop_server  # one left behind by an interrupted run
    rm -f "$state/error"
    [ -x "$bindir/initdb" ] || fail "initdb not found (install the postgresql package)"
    dir=$(mktemp -d /tmp/brevix-pg.XXXXXX) || fail "cannot make a temporary directory"
    echo "$dir" >"$state/server"
    [ "$(id -u)" -eq 0 ] && chown "$owner" "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U brevix --auth=trust --no-sync -E UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || fail "initdb failed: $(tail -n 3 "$dir/initdb.log")"
    # Durability is not what the tests are about: skip the disk flushes.
    cat >>"$dir/data/postgresql.conf" <<CONF
unix_socket_directories = '$dir'
listen_addresses = ''
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1 || fail "the server did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null)"
    echo "host=$dir port=5432 user=brevix dbname=postgres" >"$state/conninfo"
    if [ -n "${3:-}" ]; then
      watched=$3
      # Detached, so that it outlives this script; it holds no descriptor of the caller.
      setsid bash -c "while kill -0 $watched 2>/dev/null; do sleep 1; done; \"$(readlink -f "$0")\" stop \"$state\"" \
        </dev/null >/dev/null 2>&1 &
    fi
    exit 0
    ;;
  *)
    echo "usage: $0 start|stop STATE [WATCH_PID]" >&2
    exit 2
    ;;
esac
