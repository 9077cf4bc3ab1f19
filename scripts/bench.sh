#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the two databases they run on (kept in the build
# folder and remade only when their sources change), and prints one table of medians:
#   shipped  the reference data of data/*.csv, built as the bundle's database is
#   large    the synthetic database of bench/generate_large_db.cpp (74,000 ICD-10 codes,
#            20,000 drugs, ... 10,000 notes)
# Environment: CALIORA_BENCH_BUILD_DIR (default build-bench), CALIORA_BENCH_RUNS (runs per
# case, default 15). Further arguments go to caliora-bench, e.g. --benchmark_filter=notes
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

echo "Running caliora-bench (${runs} runs per case; progress on standard error)..." >&2
QT_QPA_PLATFORM=offscreen "$build/bench/caliora-bench" "${databases[@]}" \
  --runs "$runs" --startup-runs "$runs" "$@"
