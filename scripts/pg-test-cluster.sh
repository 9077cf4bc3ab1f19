#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on loopback for the test suite.
#   pg-test-cluster.sh start DIR   creates and starts a cluster in DIR, prints env lines
#   pg-test-cluster.sh stop DIR    stops it and removes DIR
# initdb and the server refuse to run as root, so as root they run as "postgres".
set -euo pipefail

action=${1:?start or stop}
dir=${2:?cluster folder}
# The first free port from 55432 on, so a cluster already running elsewhere is no obstacle.
port=${CALIORA_TEST_PG_PORT:-}
if [ -z "$port" ]; then
  port=55432
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
fi
# A password with URI characters, so the tests show it survives the connection.
password=${CALIORA_TEST_PG_PASSWORD:-'t3st@p:a/ss'}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
  start)
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
    chmod 700 "$dir"
    pwfile="$dir/pwfile"
    printf '%s\n' "$password" | as_owner tee "$pwfile" >/dev/null
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c max_connections=200" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "CALIORA_TEST_PG_HOST=127.0.0.1"
    echo "CALIORA_TEST_PG_PORT=$port"
    echo "CALIORA_TEST_PG_USER=postgres"
    echo "CALIORA_TEST_PG_PASSWORD=$password"
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
