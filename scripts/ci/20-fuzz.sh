#!/usr/bin/env bash
# CI: every fuzz harness replays its regressions and runs 20 s on the checked-in corpus, two at a
# time on two cores (scripts/fuzz.sh picks one per two cores; at least two here).
set -euo pipefail
cd "$(dirname "$0")/../.."
MD_FUZZ_PARALLEL=${MD_FUZZ_PARALLEL:-$(( $(nproc) > 4 ? $(nproc) / 2 : 2 ))} scripts/fuzz.sh 20
