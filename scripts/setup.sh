#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when they are missing.
# Safe to run again: it only installs what dpkg does not already report as installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libcli11-dev libeigen3-dev
  libbullet-dev libembree-dev librecast-dev
  libsdl2-dev libsdl2-ttf-dev libgl-dev libegl-dev libosmesa6-dev
  libpng-dev libsndfile1-dev libimgui-dev fonts-dejavu-core libfreetype-dev
  libegl-mesa0 libgl1-mesa-dri libosmesa6
  xdg-utils python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
