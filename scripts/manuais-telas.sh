#!/usr/bin/env bash
# Takes again the pictures of our windows that the daily-use manual shows
# (docs/manuais/imagens), from the program's own windows on a demonstration
# edition; the next build puts them into the manuals' PDF files. With a
# display (DISPLAY set, a real or a virtual X server) the windows are drawn as
# the user sees them; without one, off screen (whose font metrics may clip a
# caption here and there).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target capturar-telas -j2
if [ -n "${DISPLAY:-}" ]; then
  QT_QPA_PLATFORM=xcb build/bin/capturar-telas docs/manuais/imagens
else
  QT_QPA_PLATFORM=offscreen build/bin/capturar-telas docs/manuais/imagens
fi
