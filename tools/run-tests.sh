#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, libFuzzer targets) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD_DIR=${RUVO_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DRUVO_SANITIZE=ON -DRUVO_FUZZ=ON >/dev/null
JOBS=${RUVO_JOBS:-$(nproc)}
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
CTEST=(ctest --output-on-failure -j "$JOBS" "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${CTEST[@]}"
else
  "${CTEST[@]}"
fi
