#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent:
# when every package is already present it changes nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake make git pkg-config ccache clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-program-options-dev libboost-thread-dev
  libboost-filesystem-dev libboost-system-dev libboost-date-time-dev
  libopenexr-dev libimath-dev openexr
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libopenjph-dev openjph-tools
  libtiff-dev libtiff-tools libjpeg62-turbo-dev libpng-dev libexif-dev zlib1g-dev
  libraw-dev libopenimageio-dev openimageio-tools
  libfreetype-dev libftgl-dev libglu1-mesa-dev libeigen3-dev libutfcpp-dev
  flex bison libgc-dev qt6-base-dev libyaml-dev libminizip-dev python3-dev
  libegl-dev libegl1-mesa-dev libegl-mesa0 libgl-dev libgl1-mesa-dev libgl1-mesa-dri
  libopengl-dev libgles-dev fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

echo "INFO: installing ${#missing[@]} missing packages: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
