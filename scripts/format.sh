#!/usr/bin/env bash
# Formats the C++ sources (src, tests, tools, bench) with the checked-in
# .clang-format.
#   bash scripts/format.sh          rewrites the files in place
#   bash scripts/format.sh --check  changes nothing; names the files that
#                                   would change and exits 1 if there are any
# CLANG_FORMAT picks another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format.sh: $CLANG_FORMAT não encontrado (apt-get install clang-format)" >&2
  exit 2
fi

mapfile -d '' files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi

case "${1:-}" in
  "")
    "$CLANG_FORMAT" -i --style=file "${files[@]}"
    ;;
  --check)
    differ=0
    for f in "${files[@]}"; do
      if ! "$CLANG_FORMAT" --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "$f"
        differ=1
      fi
    done
    exit $differ
    ;;
  *)
    echo "uso: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac
