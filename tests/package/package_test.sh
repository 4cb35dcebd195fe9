#!/usr/bin/env bash
# package_test.sh BUILD_DIR GERAR_EDICAO FARMAQUION_CLI
# Builds the package with cpack, checks its contents and its Depends line,
# extracts it and runs the extracted farmaquion-cli on generated editions:
# none found (it says where it looked), a first edition installed into the
# user's data folder, the edition found there, the "banco" setting, the same
# bytes as the build's own program, and nothing written inside the package's
# tree.
set -uo pipefail
BUILD=$1
GERAR=$2
BUILT_CLI=$3
failures=0
fail() { echo "FALHOU: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/farq-pacote-XXXXXX")
# What runs in the background (the editions' generation, lintian) ends first.
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT

# Lock files in a folder of the test's own.
export FIREBIRD_LOCK=$work/travas
mkdir -p "$FIREBIRD_LOCK"
unset FIREBIRD

# The editions the extracted program installs, made while cpack runs.
"$GERAR" --edicao 812 --linhas 400 --estado SP "$work/recebida.gdb" >"$work/gerar1.log" 2>&1 &
gerar1=$!
"$GERAR" --edicao 813 --linhas 300 --estado RJ "$work/outra.gdb" >"$work/gerar2.log" 2>&1 &
gerar2=$!

echo "== cpack"
if ! (cd "$BUILD" && cpack -G DEB -B "$work/pacote" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FALHOU: cpack"
  exit 1
fi
version=$(sed -n 's/^CPACK_PACKAGE_VERSION:STRING=//p;s/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$BUILD/CPackConfig.cmake" | head -1)
deb=$work/pacote/farmaquion_${version}_amd64.deb
check "o pacote se chama farmaquion_${version}_amd64.deb" test -f "$deb"
[ -f "$deb" ] || exit 1

echo "== conteúdo"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/files"
for f in \
  usr/bin/farmaquion usr/bin/farmaquion-cli \
  usr/lib/farmaquion/farmaquion usr/lib/farmaquion/farmaquion-cli \
  usr/lib/farmaquion/firebird/firebird.conf usr/lib/farmaquion/firebird/plugins.conf \
  usr/lib/farmaquion/firebird/plugins usr/lib/farmaquion/firebird/intl usr/lib/farmaquion/firebird/firebird.msg \
  "usr/lib/farmaquion/Farmaquion_Instalação.pdf" "usr/share/farmaquion/manuais/Farmaquion_Instalação.pdf" \
  "usr/share/farmaquion/manuais/Farmaquion_Utilização.pdf" usr/share/farmaquion/manuais/ExportaTXT.pdf \
  usr/share/applications/farmaquion.desktop \
  usr/share/icons/hicolor/scalable/apps/farmaquion.svg \
  usr/share/icons/hicolor/48x48/apps/farmaquion.png usr/share/icons/hicolor/256x256/apps/farmaquion.png \
  usr/share/man/man1/farmaquion-cli.1.gz usr/share/man/man1/farmaquion.1.gz \
  usr/share/doc/farmaquion/copyright usr/share/doc/farmaquion/changelog.gz; do
  check "o pacote traz $f" grep -qxF "$f" "$work/files"
done
check "nada de pastas dentro de /usr/bin" bash -c "! grep -E '^usr/bin/.+/.' '$work/files'"
check "nenhum FARQDB.GDB no pacote" bash -c "! grep -i 'FARQDB' '$work/files'"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libfbclient2 libqt6widgets6 libqt6printsupport6 firebird3.0-server-core qt6-translations-l10n \
  fonts-liberation fonts-comic-neue; do
  check "Depends nomeia $d" grep -q "\\b$d\\b" <<<"$depends"
done

# lintian reads the package while the extracted programs run.
if command -v lintian >/dev/null; then
  lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$work/lintian" 2>&1 &
  lintian_pid=$!
fi

root=$work/raiz
dpkg-deb -x "$deb" "$root"
# The engine's package puts its files where the root's links lead.
link=$(readlink "$root/usr/lib/farmaquion/firebird/plugins")
check "as ligações da raiz do Firebird são relativas" test "${link#/}" = "$link"
engine=$(cd "$root/usr/lib/farmaquion/firebird" && realpath -m "$link")
engine=${engine%/plugins}
mkdir -p "$(dirname "$engine")"
ln -s "${engine#"$root"}" "$engine"
check "a raiz do Firebird chega ao motor" test -f "$root/usr/lib/farmaquion/firebird/plugins/libEngine12.so"

if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate aceita a entrada do menu" \
    desktop-file-validate "$root/usr/share/applications/farmaquion.desktop"
fi
check "a entrada do menu abre a janela" grep -qx "Exec=farmaquion" "$root/usr/share/applications/farmaquion.desktop"

# The manual page carries every command of --help.
cli=$root/usr/bin/farmaquion-cli
export HOME=$work/casa XDG_CONFIG_HOME=$work/casa/config XDG_DATA_HOME=$work/casa/dados
mkdir -p "$HOME"
man=$(zcat "$root/usr/share/man/man1/farmaquion-cli.1.gz" | sed 's/\\-/-/g; s/\\fI//g; s/\\fR//g; s/\\fB//g')
"$cli" --help | sed -n '/^comandos:/,$p' | tail -n +2 | sed 's/^  //' >"$work/commands"
check "o --help lista comandos" test -s "$work/commands"
while IFS= read -r usage; do
  check "a página de manual traz \"$usage\"" grep -qF ".SS $usage" <<<"$man"
done <"$work/commands"

find "$root" | sort >"$work/tree-before"

echo "== o farmaquion-cli extraído"
wait "$gerar1"
made1=$?
wait "$gerar2"
made2=$?
check "as edições recebidas foram geradas ($(cat "$work/gerar1.log" "$work/gerar2.log"))" test "$made1$made2" = 00

"$cli" estado >"$work/saida" 2>"$work/err"
code=$?
check "sem edição: código 1" test "$code" = 1
check "sem edição: diz onde procurou" grep -qF "$XDG_DATA_HOME/farmaquion/FARQDB.GDB" "$work/err"
check "sem edição: nomeia a pasta do programa" grep -qF "/usr/lib/farmaquion/FARQDB.GDB" "$work/err"
check "sem edição: nada na saída" test ! -s "$work/saida"

"$cli" nova-edicao "$work/recebida.gdb" >"$work/saida" 2>"$work/err"
check "nova-edicao sem edição instala na pasta de dados ($(cat "$work/err"))" test $? = 0
check "a edição ficou na pasta de dados do usuário" test -f "$XDG_DATA_HOME/farmaquion/FARQDB.GDB"

check "a edição da pasta de dados abre (estado SP)" test "$("$cli" estado 2>&1)" = SP
"$cli" consulta medicamentos-produto --produto 00001 >"$work/instalado.txt" 2>"$work/err"
check "consulta pelo programa instalado ($(cat "$work/err"))" test -s "$work/instalado.txt"
"$BUILT_CLI" --banco "$XDG_DATA_HOME/farmaquion/FARQDB.GDB" consulta medicamentos-produto --produto 00001 \
  >"$work/compilado.txt" 2>/dev/null
check "os mesmos bytes que o programa da compilação" cmp -s "$work/instalado.txt" "$work/compilado.txt"

"$cli" nova-edicao "$work/outra.gdb" >"$work/saida" 2>"$work/err"
check "uma nova edição por cima da do usuário" test $? = 0
check "a anterior fica ao lado dela" test -f "$XDG_DATA_HOME/farmaquion/FARQDB.anterior.GDB"
check "o estado do usuário continua (SP)" test "$("$cli" estado 2>&1)" = SP

mkdir -p "$XDG_CONFIG_HOME/Farmaquion"
cp "$work/recebida.gdb" "$work/configurada.gdb"
printf '[General]\nbanco=%s\n' "$work/configurada.gdb" >"$XDG_CONFIG_HOME/Farmaquion/farmaquion.ini"
"$cli" estado RJ >/dev/null 2>&1
check "a configuração \"banco\" vem antes da pasta de dados" test "$("$cli" --banco "$work/configurada.gdb" estado)" = RJ
check "a pasta de dados não foi tocada" test "$("$cli" --banco "$XDG_DATA_HOME/farmaquion/FARQDB.GDB" estado)" = SP

find "$root" | sort >"$work/tree-after"
check "nada gravado dentro da árvore do pacote" cmp -s "$work/tree-before" "$work/tree-after"

if [ -n "${lintian_pid:-}" ]; then
  echo "== lintian"
  wait "$lintian_pid"
  code=$?
  cat "$work/lintian"
  check "lintian sem erros" test "$code" = 0
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures verificações falharam"
  exit 1
fi
echo "pacote conferido"
