#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent:
# when every package is already present it changes nothing.
set -euo pipefail

PACKAGES=(
  # The build.
  build-essential cmake make git pkg-config ccache
  # The fuzz build: clang with libFuzzer and its sanitizer runtimes.
  clang libclang-rt-14-dev
  # Tests and benchmarks; lua5.4 runs the language benchmarks' functions beside ours.
  googletest libgtest-dev libgmock-dev libbenchmark-dev lua5.4
  # Plug-in options and the FFmpeg plug-in's threads; the package manager in mov_ffmpeg.
  libboost-dev libboost-program-options-dev libboost-thread-dev
  libboost-filesystem-dev libboost-system-dev libboost-date-time-dev
  # fmt_exr, and exrheader for its tests.
  libopenexr-dev libimath-dev openexr
  # mov_ffmpeg, and the ffmpeg and ffprobe tools its tests make and check movies with.
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  # fmt_htj2k and the JPEG 2000 tracks of mov_ffmpeg; ojph_compress makes test streams.
  libopenjph-dev openjph-tools
  # fmt_tiff, fmt_jpeg, fmt_png and the AppKit stand-in's image decoding; zlib also for the qel library.
  libtiff-dev libtiff-tools libjpeg62-turbo-dev libpng-dev libexif-dev zlib1g-dev
  # Image plug-in and stand-in tests and benchmarks: TIFF, Targa, JPEG, PNG, SGI, Radiance and UYVY files
  # made and read with convert, checked with djpeg, TurboJPEG and exiftool; ICC profiles
  # from colord-data.
  imagemagick libjpeg-turbo-progs libturbojpeg0-dev libimage-exiftool-perl colord-data
  # fmt_oiio and fmt_raw; oiiotool also reads what our writers make, in tests and benchmarks.
  libraw-dev libopenimageio-dev openimageio-tools
  # fmt_oiio and fmt_raw tests: DNGs checked with raw-identify and decoded with dcraw_emu.
  libraw-bin
  # The OpenGL text renderer (fonts, UTF-8 text), the glu and algebra modules, and the Qz char type (UTF-8).
  libfreetype-dev libftgl-dev libglu1-mesa-dev libeigen3-dev libutfcpp-dev
  # The qel scanner and parser and the Qz compiler (whose C++ scanner needs
  # FlexLexer.h from libfl-dev); the Qz collector.
  flex libfl-dev bison libgc-dev
  # The package manager in mov_ffmpeg (settings, descriptions, archives); the Python qel module.
  qt6-base-dev libyaml-dev libminizip-dev python3-dev
  # The package manager's tests make archives with zip.
  zip
  # Video output over OpenGL and EGL, and the text renderer's font.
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
