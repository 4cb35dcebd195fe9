#!/usr/bin/env bash
# Refuses an include that runs back up a layer. Each folder of src/ may
# include itself and the folders listed on its row; a new folder needs a row
# here (and a library in src/CMakeLists.txt linking the same layers).
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A may=(
  [shell]=""
  [catalogue]="shell"
  [print]="shell"
  [consult]="shell catalogue print"
  [export]="shell catalogue"
  [maintenance]="shell catalogue print"
  [reports]="shell catalogue print consult"
  [variation]="shell catalogue print maintenance"
  [widgets]="shell catalogue"
  [print/ui]="shell catalogue print widgets"
  [consult/ui]="shell catalogue print consult widgets print/ui"
  [export/ui]="shell catalogue export widgets"
  [maintenance/ui]="shell catalogue print maintenance widgets print/ui"
  [reports/ui]="shell catalogue print consult reports widgets print/ui consult/ui"
  [variation/ui]="shell catalogue print variation widgets print/ui"
  [cli]="shell catalogue print consult export maintenance reports variation"
  [app]="shell catalogue print consult export maintenance reports variation widgets print/ui consult/ui export/ui maintenance/ui reports/ui variation/ui"
)

# The layer of a path: its folder, with cli/commands counted as cli.
layer_of() {
  local dir
  dir=$(dirname "$1")
  case "$dir" in
    cli/*) dir=cli ;;
  esac
  printf '%s' "$dir"
}

faults=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  if [ -z "${may[$from]+set}" ]; then
    echo "$file: a pasta $from não tem camada definida em scripts/check-layers.sh"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r target; do
    to=$(layer_of "$target")
    [ "$to" = "$from" ] && continue
    case " ${may[$from]} " in
      *" $to "*) ;;
      *)
        echo "$file inclui $target: $from não pode incluir $to (a inclusão sobe de camada)"
        faults=$((faults + 1))
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)

if [ "$faults" -gt 0 ]; then
  echo "$faults inclusões fora das camadas"
  exit 1
fi
echo "camadas em ordem"
