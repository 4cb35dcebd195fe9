#!/usr/bin/env bash
# Builds the Debian package build/pacote/farmaquion_<versão>_amd64.deb from the
# install rules (cpack -G DEB) and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh # the packages, and the build folder configured

# What the package ships: the two programs, the manuals, the menu entry's
# icons and the manual pages (cpack itself builds nothing).
cmake --build build -j"$(nproc)" --target farmaquion farmaquion-cli manuais pacote-arquivos

rm -f build/pacote/farmaquion_*_amd64.deb
(cd build && cpack -G DEB)
deb=$(ls build/pacote/farmaquion_*_amd64.deb)
echo "Pacote: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
echo
echo "Instale com: sudo apt-get install ./$deb"
