#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests and its tools need.
# Idempotent and quick when everything is present already.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libogre-1.12-dev ogre-1.12-tools libois-dev liblua5.1-0-dev libtinyxml-dev
  libboost-system-dev libboost-filesystem-dev libboost-thread-dev
  libopenal-dev libalut-dev libogg-dev libvorbis-dev libtheora-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick sox espeak-ng mesa-utils libgl1-mesa-dri
  locales-all fonts-dejavu-core fonts-dejavu-extra strace gdb
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
