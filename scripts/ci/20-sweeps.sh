#!/usr/bin/env bash
# The sweeps the default run leaves out: every vehicle on every level, and the whole unit
# test binary as one process in a shuffled order. They use the debug build the test command
# made (building it here when this stage runs alone).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset debug -DMD_WERROR=ON >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset sweeps -j "$jobs"
