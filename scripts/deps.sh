#!/usr/bin/env bash
# Installs, from Debian, whatever the build and the tests need and is not there yet.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkgconf ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
  libqcustomplot-dev libfreexl-dev libasound2-dev
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-wqy-microhei fonts-urw-base35
  xvfb xauth x11-utils
  python3-xlrd
  poppler-utils
  desktop-file-utils appstream
  xdg-utils
)
missing=()
for p in "${pkgs[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
