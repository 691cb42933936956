#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [--test]
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config lld
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libxcb1-dev libjpeg-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libbenchmark-dev
  fonts-crosextra-carlito fonts-liberation2 fonts-tlwg-loma-ttf
  qt6-translations-l10n
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb xauth dbus-daemon libxcb-xtest0-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
