#!/usr/bin/env bash
# Installs what the reader needs on Debian 12 and configures ./build; the
# caller builds what it needs. Extra arguments go to cmake's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6printsupport6 qt6-translations-l10n
  firebird3.0-server-core firebird3.0-server firebird-dev libfbclient2 firebird3.0-utils
  fonts-liberation fonts-comic-neue
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  clang-format
  dpkg-dev lintian desktop-file-utils librsvg2-bin
  eatmydata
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
  # firebird3.0-server brings the server program the served-edition tests run
  # on a root of their own; its system service is never started here.
  policy=/usr/sbin/policy-rc.d
  own_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod +x "$policy"
    own_policy=1
    trap '$SUDO rm -f "$policy"' EXIT
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  if [ -n "$own_policy" ]; then
    $SUDO rm -f "$policy"
    trap - EXIT
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
