#!/usr/bin/env bash
# Installs the Debian packages the project needs. As root it runs apt-get; otherwise it prints
# the exact command and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libpng-dev libjpeg-dev libmpg123-dev
  libcairo2-dev libmp3lame-dev lame espeak-ng sox libsox-fmt-mp3
  fonts-dejavu-core fonts-freefont-ttf fonts-liberation2
  openjdk-17-jdk-headless xvfb xauth xdotool imagemagick jq python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
