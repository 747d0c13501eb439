#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the built bundle.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVO_TESTS=OFF -DRUVO_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target drelmo_demo
cd build/bundle
exec ./drelmo_demo
