#!/usr/bin/env bash
# Installs what is needed, builds Tavrin and starts its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"

if [ -x build/release/app/tavrin ]; then
  exec bash scripts/demo.sh build/release
fi

# Until the workstation window lands, the main job is the analysis of the
# real records: beat detection and measurements against the cardiologists' marks.
exec build/release/tools/validate/validate_ludb
