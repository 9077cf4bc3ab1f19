#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the databases they run on (the SQLite files kept
# in the build folder and remade only when their sources change), and prints one table of
# medians:
#   shipped        the reference data of data/*.csv, built as the bundle's database is
#   large          the synthetic database of bench/generate_large_db.cpp (74,000 ICD-10
#                  codes, 20,000 drugs, ... 10,000 notes)
#   pg-large       the same rows in PostgreSQL, in a throwaway cluster on loopback that this
#                  script starts and stops (scripts/pg-test-cluster.sh)
#   pg-large-trgm  the same database with the optional trigram indexes
# Environment: CALIORA_BENCH_BUILD_DIR (default build-bench), CALIORA_BENCH_RUNS (runs per
# case, default 15), CALIORA_BENCH_POSTGRESQL=0 to leave PostgreSQL out. Further arguments
# go to caliora-bench, e.g. --benchmark_filter=notes
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CALIORA_BENCH_BUILD_DIR:-$root/build-bench}
runs=${CALIORA_BENCH_RUNS:-15}
"$root/scripts/install-deps.sh"

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCALIORA_BUILD_TESTS=OFF -DCALIORA_BUILD_BENCH=ON -DCALIORA_BUILD_REFERENCE_DB=OFF
fi
cmake --build "$build" --parallel "$(nproc)" --target caliora-bench caliora-generate-large-db caliora-data

data="$build/bench-data"
mkdir -p "$data"
databases=()

# The shipped database: made from the curated files by the same tool and command as the
# bundle's. (caliora/emr_local.db in the source tree is a developer's working copy, notes
# and all, so it is not used.)
shipped="$data/shipped.db"
if [ ! -f "$shipped" ] || [ -n "$(find "$root/data" -name '*.csv' -newer "$shipped" -print -quit)" ] \
   || [ "$build/tools/caliora-data" -nt "$shipped" ]; then
  rm -f "$shipped"
  "$build/tools/caliora-data" build --data "$root/data" --output "$shipped" >/dev/null || true
fi
if [ -f "$shipped" ]; then
  databases+=(--database "shipped=$shipped")
else
  echo "The shipped database is absent (caliora-data build failed); only the large one is measured." >&2
fi

large="$data/large.db"
if [ ! -f "$large" ] || [ "$build/bench/caliora-generate-large-db" -nt "$large" ]; then
  rm -f "$large"
  "$build/bench/caliora-generate-large-db" --output "$large"
fi
databases+=(--database "large=$large")

# PostgreSQL: a new cluster each run, filled by the generator through settings of its own.
if [ "${CALIORA_BENCH_POSTGRESQL:-1}" != 0 ]; then
  cluster=$(mktemp -d /tmp/caliora-bench-pg.XXXXXX)
  settings=$(mktemp -d /tmp/caliora-bench-settings.XXXXXX)
  trap '"$root/scripts/pg-test-cluster.sh" stop "$cluster"; rm -rf "$settings"' EXIT
  # A port of its own, also where the test cluster's variables are set.
  pg_env=$(CALIORA_TEST_PG_PORT= "$root/scripts/pg-test-cluster.sh" start "$cluster")
  pg_port=$(sed -n 's/^CALIORA_TEST_PG_PORT=//p' <<<"$pg_env")
  pg_password=$(sed -n 's/^CALIORA_TEST_PG_PASSWORD=//p' <<<"$pg_env")
  # Over the cluster's socket, where the superuser needs no password.
  psql_as_owner=(psql -X -q -h "$cluster" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1)
  if [ "$(id -u)" -eq 0 ]; then psql_as_owner=(runuser -u postgres -- "${psql_as_owner[@]}"); fi
  "${psql_as_owner[@]}" -c "CREATE DATABASE caliora_bench"
  mkdir -p "$settings/Solvantra"
  (umask 077; cat > "$settings/Solvantra/SolvantraDesktop.conf" <<EOF
[General]
db_type=postgresql
pg_host=127.0.0.1
pg_port=$pg_port
pg_user=postgres
pg_password=$pg_password
pg_dbname=caliora_bench
EOF
  )
  export XDG_CONFIG_HOME="$settings"
  "$build/bench/caliora-generate-large-db" --settings
  databases+=(--postgresql pg-large)
fi

echo "Running caliora-bench (${runs} runs per case; progress on standard error)..." >&2
QT_QPA_PLATFORM=offscreen "$build/bench/caliora-bench" "${databases[@]}" \
  --runs "$runs" --startup-runs "$runs" "$@"
