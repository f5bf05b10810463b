#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ -x build/src/window/qt/orv_conv ]; then
  exec build/src/window/qt/orv_conv "$@"
elif [ -x build/src/cli/orvconv ]; then
  exec build/src/cli/orvconv "$@"
else
  echo "Built the libraries; the program itself is not built yet."
fi
