#!/usr/bin/env bash
# Builds the widget-free tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them (the database ones on SQLite and, when CALIORA_TEST_PG_* is set, PostgreSQL).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CALIORA_ASAN_BUILD_DIR:-$root/build-asan}

tests=()
for source in "$root"/tests/test_*.cpp; do
  name=$(basename "$source" .cpp)
  case "$name" in test_gui_*|test_app_*) continue ;; esac
  tests+=("$name")
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCALIORA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
fi
cmake --build "$build" --target "${tests[@]}" caliora-data
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
cd "$build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --output-on-failure --no-tests=error -R "$regex"
