#!/usr/bin/env bash
# Installs what is missing, then builds and runs the test suite in three configurations,
# each in its own build folder (all share ccache):
#   build-test  clang, AddressSanitizer with leak checks, UndefinedBehaviorSanitizer and the
#               libFuzzer smoke runs: the whole suite (RUVO_TEST_BUILD_DIR renames the folder)
#   build-gcc   GCC, Release: the whole suite; the benchmarks are built here (not run)
#   build-tsan  clang, ThreadSanitizer: the sound, movie decoder, movie player, save writer and debug-link
#               server tests
# Arguments go to every ctest run (e.g. -R sound). Every configuration runs even when an
# earlier one fails; the script fails when any did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
JOBS=${RUVO_JOBS:-$(nproc)}
failed=()
timings=()

# run_config <name> <build dir> <cmake options...>
run_config() {
  local name=$1 dir=$2
  shift 2
  echo "=== $name ($dir)"
  local started=$SECONDS
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || ! cmake --build "$dir" -j "$JOBS"; then
    failed+=("$name (build)")
    return
  fi
  local built=$SECONDS
  local ctest=(ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "${CTEST_ARGS[@]}")
  if [ -z "${DISPLAY:-}" ]; then
    ctest=(xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest[@]}")
  fi
  "${ctest[@]}" || failed+=("$name")
  timings+=("$name: build $((built - started)) s, tests $((SECONDS - built)) s")
}

CTEST_ARGS=("$@")
run_config "clang, ASan + UBSan + fuzz" "${RUVO_TEST_BUILD_DIR:-build-test}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRUVO_SANITIZE=ON -DRUVO_FUZZ=ON -DRUVO_BENCH=OFF
run_config "GCC, Release" build-gcc \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DRUVO_BENCH=ON
run_config "clang, TSan: sound, movies, save writer and the debug link" build-tsan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRUVO_SANITIZE_THREAD=ON -DRUVO_BENCH=OFF "-DRUVO_TEST_FOLDERS=sound;video;movieplayer;server;savewriter"

printf '%s\n' "${timings[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All configurations passed."
