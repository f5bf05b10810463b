#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build, and once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")
bash scripts/build.sh build-asan -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF -DORV_BUILD_GUI=OFF
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
