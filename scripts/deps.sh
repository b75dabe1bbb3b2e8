#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the package need.
set -euo pipefail

packages=(
    cmake g++ make pkg-config dpkg-dev file
    qt6-base-dev qt6-serialport-dev libgl-dev libxcb1-dev libqt6sql6-sqlite libfontconfig-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    qt6-qpa-plugins fonts-dejavu-core
    desktop-file-utils shared-mime-info man-db appstream xvfb xauth
    clang-format clang-tidy shellcheck git
    ser2net socat vde2 iproute2
    postgresql postgresql-common libqt6sql6-psql
    qt6-wayland weston libqt6svg6
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
else
    apt_get=(sudo apt-get)
fi
"${apt_get[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
