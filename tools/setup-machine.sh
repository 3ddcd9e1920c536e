#!/usr/bin/env bash
# Installs the Debian packages that building and testing Trovela need, and only
# those that are missing. Used by run.sh and test.sh; given package names, installs
# those instead (tools/windows-check.sh). Generates the locale ru_RU.UTF-8 where it
# is missing and the locales package is there.
set -euo pipefail

packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libcli11-dev rapidjson-dev
  libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core fonts-liberation fontconfig locales
  # The install test: the desktop's validators and MIME database, the man page's
  # renderer, dpkg-shlibdeps for the .deb and lintian to judge it.
  desktop-file-utils appstream shared-mime-info groff-base dpkg-dev lintian
  # A private X server for the tests whose outcome the window system decides.
  xvfb xauth
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A Russian locale: under it wine runs programs in code page 1251, as a Russian
# Windows does (the code-page case of tools/windows-check.sh). Debian generates the
# locales listed in /etc/locale.gen; --keep-existing leaves the others as they are.
locale_wanted="ru_RU.UTF-8 UTF-8"
if command -v locale-gen >/dev/null && ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  echo "Generating the locale ru_RU.UTF-8"
  if grep -q "^# *$locale_wanted\$" /etc/locale.gen; then
    "${sudo_cmd[@]}" sed -i "s/^# *$locale_wanted\$/$locale_wanted/" /etc/locale.gen
  elif ! grep -qx "$locale_wanted" /etc/locale.gen; then
    echo "$locale_wanted" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen --keep-existing >/dev/null
fi
