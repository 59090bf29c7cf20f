#!/usr/bin/env bash
# Installs what the ARM cross builds need, from Debian, next to what scripts/deps.sh installs: the
# cross compilers, qemu-user to run the test programs, and the target's libraries through multiarch.
# As root it runs dpkg and apt-get; otherwise it prints the exact commands and stops.
#
# Multiarch packages must be the very version of the build machine's, so apt may upgrade a few base
# packages (libc6, libstdc++6, ...) to the same point release. The :arm64 and :armhf SDL_mixer pull
# libjack-jackd2-dev, which replaces the x86-64 libjack-dev; asking for it on every architecture lets
# apt make that swap instead of giving up.
set -euo pipefail

ARCHES=(arm64 armhf)
TOOLS=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user binutils-aarch64-linux-gnu
  binutils-arm-linux-gnueabihf)
# The libraries of scripts/deps.sh that the game, the engine and the tests link (header-only and
# build-machine tools are not needed per architecture).
TARGET_LIBS=(libc6 libstdc++6 libgtest-dev libgmock-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libsdl2-mixer-dev libjack-jackd2-dev libbox2d-dev libpugixml-dev zlib1g-dev libpng-dev libjpeg-dev
  libmpg123-dev)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

native=$(dpkg --print-architecture)
wanted_arches=()
for a in "${ARCHES[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$a" || wanted_arches+=("$a")
done
missing=()
for p in "${TOOLS[@]}" "libjack-jackd2-dev:$native"; do
  installed "$p" || missing+=("$p")
done
for a in "${ARCHES[@]}"; do
  for p in "${TARGET_LIBS[@]}"; do
    installed "$p:$a" || missing+=("$p:$a")
  done
done
[ ${#wanted_arches[@]} -eq 0 ] && [ ${#missing[@]} -eq 0 ] && exit 0

add_cmd=""
for a in "${wanted_arches[@]}"; do add_cmd+="dpkg --add-architecture $a && "; done
cmd="${add_cmd}apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages for the ARM builds. Run as root:" >&2
  echo "  $cmd" >&2
  exit 1
fi
for a in "${wanted_arches[@]}"; do dpkg --add-architecture "$a"; done
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
