#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, with clang-tidy and
# the validators of the menu entry and the AppStream file that the checks use.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev
    libsqlcipher-dev libxlsxwriter-dev libzip-dev qtkeychain-qt6-dev libsodium-dev
    qt6-qpa-plugins fonts-dejavu-core xdg-utils openssl
    clang-tidy desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
