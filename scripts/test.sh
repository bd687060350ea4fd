#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (engine and window layer). Then
# builds the engine and the window-free readers of outside input with the address and
# undefined-behaviour sanitizers and runs their tests (the mutation loops included), and runs the
# engine's threaded tests (searches, block search, optimisation) under the thread sanitizer.
# TARVELO_BUILD_DIR names the build folder (default build; the sanitized builds go beside it, in
# <folder>-asan and <folder>-tsan), TARVELO_JOBS the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${TARVELO_BUILD_DIR:-build}
jobs=${TARVELO_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# Tests keep their settings and files in a private home, never the user's own.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
run_tests() {
  HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" XDG_DATA_HOME="$test_home/.local/share" \
    ctest --test-dir "$1" --output-on-failure -j "$jobs" "${@:2}"
}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_BUILD_GUI=ON
cmake --build "$build_dir" -j "$jobs"
run_tests "$build_dir"

# The engine and the readers (tests labelled "reader", see tests/CMakeLists.txt) under the address
# and undefined-behaviour sanitizers: only their tests are built.
cmake -S . -B "$build_dir-asan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_BUILD_GUI=ON \
  -DTARVELO_BUILD_BENCH=OFF -DTARVELO_SANITIZE=address,undefined
cmake --build "$build_dir-asan" -j "$jobs" --target tarvelo_sanitizer_tests
run_tests "$build_dir-asan" -L '^(engine|reader)$'

# The engine's threaded tests under the thread sanitizer (this build's engine_tests holds only them).
cmake -S . -B "$build_dir-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_BUILD_GUI=OFF \
  -DTARVELO_BUILD_BENCH=OFF -DTARVELO_SANITIZE=thread
cmake --build "$build_dir-tsan" -j "$jobs" --target tarvelo_sanitizer_tests
run_tests "$build_dir-tsan" -L '^engine$'
