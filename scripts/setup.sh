#!/usr/bin/env bash
# Installs what the reader needs on Debian 12 and configures ./build; the
# caller builds what it needs. Extra arguments go to cmake's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6printsupport6 qt6-translations-l10n
  firebird3.0-server-core firebird-dev libfbclient2 firebird3.0-utils
  fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  clang-format
  dpkg-dev lintian desktop-file-utils librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Instalando pacotes: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
