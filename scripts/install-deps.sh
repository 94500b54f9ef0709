#!/usr/bin/env bash
# Installs what building, running and testing the panel needs on Debian 12.
# Packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  # a faster linker for the many test programs (the build uses it when present)
  lld
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  # File > Print...: Qt Print Support (its headers and CMake files come with
  # qt6-base-dev, the library the panel runs with here)
  libqt6printsupport6
  # procedures are coroutines
  qcoro-qt6-dev
  fonts-liberation
  # tests: a real X server, input and screenshots for the end-to-end suite
  xvfb xauth xdotool x11-utils x11-apps imagemagick python3 python3-xlib
  iproute2 util-linux procps
  # a real window manager for the desktop end-to-end run
  openbox wmctrl
  # window manager hints Qt has no call for
  libxcb1-dev
  # remote control over OSC
  liblo-dev
  # benchmarks and fuzzers
  libbenchmark-dev clang libclang-rt-14-dev
  # the patch sheet read back as text
  poppler-utils
  # the package checks
  lintian desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
