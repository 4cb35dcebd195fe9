#!/usr/bin/env bash
# Builds the Debian package build/pacote/farmaquion_<versão>_amd64.deb from the
# install rules (cpack -G DEB) and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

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
