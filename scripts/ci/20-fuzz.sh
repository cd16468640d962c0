#!/usr/bin/env bash
# CI: every fuzz harness replays its regressions and runs 20 s on the checked-in corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh 20
