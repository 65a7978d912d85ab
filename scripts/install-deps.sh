#!/usr/bin/env bash
# Installs the Debian packages Vandrel needs to build, run and test, if missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev libfontconfig-dev
  unicode-data bzip2
  libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-noto-cjk
  xvfb xauth x11-utils xdotool imagemagick
  # a window manager for the tests of how windows stack and take the focus
  openbox
  dpkg-dev file desktop-file-utils appstream time
  # the packaging test checks the .deb with it
  lintian
  # setpriv, unshare and mount: the tests of a folder that can't be written
  util-linux mount
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
