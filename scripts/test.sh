#!/usr/bin/env bash
# Sets up a fresh machine (missing packages), builds everything, and runs every test:
# the headless tests, the keyring tests in a private D-Bus session, the UI tests under Xvfb,
# and each fuzz target for a bounded time. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fuzz_seconds=${RF_FUZZ_SECONDS:-30}

"$root/scripts/check-layout.sh"
"$root/scripts/build.sh"

echo "== headless tests"
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300)

if [ -x build/rf_keyring_tests ]; then
  echo "== keyring tests (private D-Bus session)"
  "$root/scripts/run-keyring-tests.sh" build/rf_keyring_tests
fi

if [ -x build/rf_ui_tests ]; then
  echo "== UI tests (Xvfb)"
  xvfb-run -a -s "-screen 0 1280x1024x24" build/rf_ui_tests
fi

if ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DRF_FUZZ=ON -DRF_UI=OFF -DRF_TESTS=OFF -DRF_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$(nproc)"
  for src in fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    corpus="fuzz/corpus/$name"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "-- $name"
    log="build-fuzz/$name.log"
    if ! build-fuzz/"$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
        -artifact_prefix="build-fuzz/$name-" "$work" >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $name failed (input saved as build-fuzz/$name-*)" >&2
      rm -rf "$work"
      exit 1
    fi
    tail -n 1 "$log"
    rm -rf "$work"
  done
fi
echo "== all tests passed"
