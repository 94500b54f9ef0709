#!/usr/bin/env bash
# Builds the .deb from the plain build, installs it with apt-get, checks that
# the installed panel starts and that its desktop entry and icons are in
# place, then removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
(cd build && cpack -G DEB > /dev/null)
deb="$(ls -t build/veskar24_*.deb | head -1)"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends'
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "./$deb" > /dev/null
trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y veskar24 > /dev/null' EXIT
for f in /usr/bin/veskar24 /usr/bin/veskar24-sim /usr/share/applications/veskar24.desktop \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/veskar24.png; do
  [[ -e $f ]] || { echo "package lacks $f" >&2; exit 1; }
done
# The installed panel starts and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/veskar24 2>/dev/null || status=$?
[[ $status -eq 124 ]] || { echo "installed panel did not stay up (status $status)" >&2; exit 1; }
echo "package installs and the installed panel starts"
