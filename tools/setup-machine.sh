#!/usr/bin/env bash
# Installs the Debian packages that building and testing Trovela need, and only
# those that are missing. Used by run.sh and test.sh; given package names, installs
# those instead (tools/windows-check.sh).
set -euo pipefail

packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libcli11-dev
  libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core fonts-liberation fontconfig locales
  # The install test: the desktop's validators and MIME database, the man page's
  # renderer, and dpkg-shlibdeps for the .deb.
  desktop-file-utils appstream shared-mime-info groff-base dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
