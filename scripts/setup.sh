#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: checks first, updates the package lists once only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libglm-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev
  libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-noto-core fonts-dejavu-core
  libespeak-ng-dev espeak-ng-data
  xvfb xauth
  clang libclang-rt-14-dev
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: missing packages; run:"
  echo "sudo apt-get install -y ${missing[*]}"
  exit 1
fi
