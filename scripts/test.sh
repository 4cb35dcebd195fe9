#!/usr/bin/env bash
# Sets everything up, checks the format, builds everything with warnings as
# errors and runs every test. Arguments go to ctest (for example -L core, or
# -LE slow while working).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh -DFARQ_WARNINGS_AS_ERRORS=ON
bash scripts/format.sh --check || {
  echo "test.sh: os arquivos acima não seguem o .clang-format (bash scripts/format.sh os formata)" >&2
  exit 1
}
cmake --build build -j"$(nproc)"
# Two tests per core: many of them spend their time waiting on the programs,
# servers and signals they drive, not computing (on 2 cores: 46-49 s against
# 68 s with one per core, side by side).
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(($(nproc) * 2))" "$@"
