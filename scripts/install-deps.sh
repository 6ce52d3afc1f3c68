#!/usr/bin/env bash
# Installs what the suite needs to build, test and run, from Debian's
# packages only. Safe to run again: it installs only what is missing.
# locales: the number tests generate a comma-decimal locale (de_DE.UTF-8)
# with localedef from its definitions when the system has none.
# openbox, xdotool, x11-utils and imagemagick: the desktop tests run the
# program under Xvfb with a window manager and drive it with real X events.
# Packages named as arguments are installed beside them (scripts/fuzz.sh
# adds clang and its libFuzzer runtime this way).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev libgl-dev
  libpugixml-dev libsqlite3-dev libcurl4-openssl-dev
  libzip-dev libgif-dev libfmt-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth locales
  openbox xdotool x11-utils imagemagick python3
  python3-aiosmtpd openssl
  unzip python3-pyftpdlib poppler-utils
  tzdata
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
