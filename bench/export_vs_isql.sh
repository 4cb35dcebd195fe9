#!/bin/bash
# The full medicines export of the command line (the export window's
# defaults, every row) against isql-fb's dump of the same rows: isql-fb runs
# the export's own statement and writes its output to a file. Both open a
# copy of the edition embedded, on the same engine root and lock folder, and
# both are whole processes, start-up included. They run in turn (A B A B
# ...), so that a drift of the machine's speed falls on both; the ratio is
# taken pair by pair and its median printed, with the median CPU (user +
# system) and wall seconds of each side.
#
#   bench/export_vs_isql.sh EDITION [RUNS] [BUILD_DIR]
#
# EDITION is copied (never written); RUNS defaults to 7, after one run of
# each that is not counted (it also upgrades the copy's schema, as the
# program does on first opening). FARQ_ISQL_PLAN=engine makes isql-fb run
# the statement without the export's join plan, as the engine plans it;
# FARQ_ISQL_SQL=FILE runs the statement in FILE instead.
set -euo pipefail

edition=${1:?uso: $0 EDICAO [EXECUCOES] [PASTA_DE_BUILD]}
runs=${2:-7}
build=$(cd "${3:-$(dirname "$0")/../build}" && pwd)
cli=$build/bin/farmaquion-cli
ratio_bench=$build/bin/bench_export_ratio
isql=${ISQL:-isql-fb}
needed=("$cli")
[[ -z ${FARQ_ISQL_SQL:-} ]] && needed+=("$ratio_bench")
for program in "${needed[@]}"; do
  [[ -x $program ]] || { echo "falta $program (cmake --build $build --target $(basename "$program"))" >&2; exit 2; }
done
command -v "$isql" >/dev/null || { echo "falta $isql" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "falta /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FIREBIRD=$build/bin/firebird FIREBIRD_LOCK=$work/lock
mkdir -p "$FIREBIRD_LOCK"
cp "$edition" "$work/FARQDB.GDB"
chmod u+w "$work/FARQDB.GDB"

# The statement as the export sends it (read from a copy of the same edition).
if [[ -n ${FARQ_ISQL_SQL:-} ]]; then
  sql=$(cat "$FARQ_ISQL_SQL")
else
  sql_flag=--sql
  [[ ${FARQ_ISQL_PLAN:-} == engine ]] && sql_flag=--sql-engine-plan
  sql=$(FARQ_BENCH_EDITION=$edition "$ratio_bench" $sql_flag)
fi
printf '%s;\n' "${sql%;}" >"$work/export.sql"

export_cmd=("$cli" --banco "$work/FARQDB.GDB" exporta --tipo M --saida "$work/export.txt")
isql_cmd=("$isql" -q -i "$work/export.sql" -o "$work/isql.txt" "$work/FARQDB.GDB")

# "wall user system" of one run of a command.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "falhou: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  cat "$work/time"
}

# isql-fb appends to its output file: each run starts without one.
timed "${export_cmd[@]}" >/dev/null
rm -f "$work/isql.txt"
timed "${isql_cmd[@]}" >/dev/null
: >"$work/runs"
for ((i = 1; i <= runs; i++)); do
  read -r aw au as < <(timed "${export_cmd[@]}")
  rm -f "$work/isql.txt"
  read -r bw bu bs < <(timed "${isql_cmd[@]}")
  echo "$aw $au $as $bw $bu $bs" >>"$work/runs"
done

echo "edição: $edition ($(wc -l <"$work/export.txt") linhas exportadas; $(stat -c %s "$work/isql.txt") bytes do isql-fb)"
echo "carga: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v runs="$runs" '
  function median(a, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    n++
    ac[n] = $2 + $3; bc[n] = $5 + $6; aw[n] = $1; bw[n] = $4
    rc[n] = bc[n] > 0 ? ac[n] / bc[n] : 0; rw[n] = $4 > 0 ? $1 / $4 : 0
    printf "execução %d: exportação %.2f s CPU %.2f s real; isql-fb %.2f s CPU %.2f s real\n", n, ac[n], $1, bc[n], $4
  }
  END {
    printf "mediana exportação: %.2f s CPU, %.2f s real\n", median(ac, n), median(aw, n)
    printf "mediana isql-fb:    %.2f s CPU, %.2f s real\n", median(bc, n), median(bw, n)
    printf "razão exportação / isql-fb (mediana dos pares): CPU %.3f, real %.3f\n", median(rc, n), median(rw, n)
  }' "$work/runs"
