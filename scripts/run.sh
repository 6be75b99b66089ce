#!/usr/bin/env bash
# Installs what is needed, builds Tavrin and starts its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"

# The workstation plays a real record from the amplifier simulator, on a
# profile of its own (the user's own settings and records are never touched).
if [ -x build/release/app/tavrin ]; then
  exec bash scripts/demo.sh build/release
fi

# Without a display stack to build the workstation, the main job left is the
# analysis of the real records against the cardiologists' marks.
exec build/release/tools/validate/validate_ludb
