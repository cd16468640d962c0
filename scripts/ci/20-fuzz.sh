#!/usr/bin/env bash
# CI: the fuzz harnesses replay their regressions and run 20 s each on the checked-in corpus, two
# at a time on two cores (scripts/fuzz.sh picks one per two cores; at least two here). The script
# harness stays out: it needs the whole game built once more with clang, longer than this
# stage's share of CI's time (run it with `scripts/fuzz.sh 600 script`).
set -euo pipefail
cd "$(dirname "$0")/../.."
MD_FUZZ_PARALLEL=${MD_FUZZ_PARALLEL:-$(( $(nproc) > 4 ? $(nproc) / 2 : 2 ))} scripts/fuzz.sh 20 \
  remote_settings config image gltf prefs_db audio time_answer layout
