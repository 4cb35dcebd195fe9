#!/usr/bin/env bash
# Takes again the pictures of our windows that the daily-use manual shows
# (docs/manuais/imagens), from the program's own windows on a demonstration
# edition; the next build puts them into the manuals' PDF files.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target capturar-telas -j2
QT_QPA_PLATFORM=offscreen build/bin/capturar-telas docs/manuais/imagens
