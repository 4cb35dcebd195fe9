#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time. Not part of
# the normal build nor of .ci/run: it is slow and needs clang.
#   bash scripts/fuzz.sh              every target, FUZZ_SECONDS each (120)
#   bash scripts/fuzz.sh cipher       one target (cipher, sql_literal)
# Findings (crash-*, leak-*) are written to build-fuzz/findings/<target>/;
# the corpus grows in build-fuzz/corpus/<target>/. Exit 1 when a target
# found something.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=${FUZZ_CXX:-clang++}
SECONDS_EACH=${FUZZ_SECONDS:-120}
OUT=build-fuzz
if ! command -v "$CXX" >/dev/null; then
  echo "fuzz.sh: $CXX não encontrado (apt-get install clang)" >&2
  exit 2
fi

declare -A SOURCES=(
  [cipher]="tests/fuzz/fuzz_cipher.cpp src/shell/cipher.cpp src/shell/codec.cpp"
  [sql_literal]="tests/fuzz/fuzz_sql_literal.cpp src/shell/sql_literal.cpp src/shell/codec.cpp"
)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(cipher sql_literal)

mkdir -p "$OUT"
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc
       $(pkg-config --cflags Qt6Core))
libs=($(pkg-config --libs Qt6Core))

status=0
for t in "${targets[@]}"; do
  if [ -z "${SOURCES[$t]:-}" ]; then
    echo "fuzz.sh: alvo desconhecido: $t (alvos: ${!SOURCES[*]})" >&2
    exit 2
  fi
  echo "== $t: compilando"
  # shellcheck disable=SC2086
  "$CXX" "${flags[@]}" ${SOURCES[$t]} "${libs[@]}" -o "$OUT/fuzz_$t"
  mkdir -p "$OUT/corpus/$t" "$OUT/findings/$t"
  echo "== $t: ${SECONDS_EACH}s"
  start=$(date +%s)
  if ! "$OUT/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=10 \
       -artifact_prefix="$OUT/findings/$t/" "$OUT/corpus/$t" 2>"$OUT/fuzz_$t.log"; then
    status=1
    echo "== $t: ACHADO, veja $OUT/findings/$t/ e $OUT/fuzz_$t.log" >&2
  fi
  end=$(date +%s)
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+|#[0-9]+' "$OUT/fuzz_$t.log" | tail -1 | grep -Eo '[0-9]+' || true)
  echo "== $t: $((end - start))s, ${runs:-?} execuções, corpus $(ls "$OUT/corpus/$t" | wc -l) entradas"
done
exit $status
