#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# it only asks apt for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libimgui-dev libstb-dev libfreetype-dev fonts-noto-color-emoji
  libfontconfig-dev libharfbuzz-dev fonts-lato fonts-noto-core fonts-noto-cjk zenity
  libgl-dev libgl1-mesa-dri libegl1 libegl-mesa0 libglx-mesa0 libgles-dev mesa-utils
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev
  cc65 xvfb xauth libx11-dev xdg-utils xdotool x11-apps x11-utils netpbm clang libclang-rt-14-dev
  curl unzip zip python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
