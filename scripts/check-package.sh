#!/usr/bin/env bash
# Builds the .deb from the plain build and checks it as a distribution would
# (lintian with no errors or warnings, the desktop entry, the AppStream data),
# installs it with apt-get, checks that the installed programs start and that
# their files are in place, then removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
rm -f build/veskar24_*.deb
(cd build && cpack -G DEB > /dev/null)
debs=(build/veskar24_*.deb)
deb="${debs[0]}"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends|Maintainer'

# lintian warns that it runs as root; that line is not about the package.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> >(grep -v 'root privileges' >&2)
desktop-file-validate assets/veskar24.desktop
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
echo "lintian, desktop-file-validate and appstreamcli accept the package"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "./$deb" > /dev/null
trap 'rm -rf "$unpacked"; DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y veskar24 > /dev/null' EXIT
for f in /usr/bin/veskar24 /usr/bin/veskar24-sim /usr/bin/veskar24ctl \
         /usr/libexec/veskar24/veskar24ctl-sheet /usr/libexec/veskar24/veskar24ctl-presets \
         /usr/share/applications/veskar24.desktop \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/veskar24.png \
         /usr/share/man/man1/{veskar24,veskar24-sim,veskar24ctl}.1.gz \
         /usr/share/doc/veskar24/{copyright,changelog.gz} \
         /usr/share/mime/packages/veskar24.xml; do
  [[ -e $f ]] || { echo "package lacks $f" >&2; exit 1; }
done
# One version everywhere, the one set in CMakeLists.txt: the package, every
# program's --version and the About box.
version="$(sed -nE 's/^project\(veskar24 VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)"
[[ -n $version ]] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
packaged="$(dpkg-deb -f "$deb" Version)"
[[ $packaged == "$version" ]] || { echo "package is $packaged, CMakeLists.txt says $version" >&2; exit 1; }
for program in veskar24 veskar24-sim veskar24ctl; do
  said="$(/usr/bin/$program --version)"
  [[ $said == "$program $version" ]] || { echo "$program --version says '$said', CMakeLists.txt says $version" >&2; exit 1; }
  echo "$said"
done
# The About box has no command line of its own: its test, from the build the
# package was made from, compares the About text with that build's version.
[[ -x build/tests/app/tst_help_about ]] || { echo "build/ lacks tst_help_about to check the About box" >&2; exit 1; }
if ! about="$(QT_QPA_PLATFORM=offscreen build/tests/app/tst_help_about aboutText 2>&1)"; then
  echo "$about" >&2
  echo "the About box does not show version $version" >&2
  exit 1
fi
echo "About box: version $version"
# The installed veskar24ctl finds the program that writes its patch sheet.
QT_QPA_PLATFORM=offscreen /usr/bin/veskar24ctl sheet fuzz/corpus/preset_reader/front-of-house.vsk \
  --output "$unpacked/sheet.pdf"
[[ $(head -c 4 "$unpacked/sheet.pdf") == "%PDF" ]] || { echo "installed veskar24ctl wrote no patch sheet" >&2; exit 1; }
echo "installed veskar24ctl writes a patch sheet"
# ... and the one that reads presets.
names="$(/usr/bin/veskar24ctl names fuzz/corpus/preset_reader/front-of-house.vsk)"
[[ -n $names ]] || { echo "installed veskar24ctl read no names from a preset" >&2; exit 1; }
echo "installed veskar24ctl reads a preset's names"
# The installed panel starts and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/veskar24 2>/dev/null || status=$?
[[ $status -eq 124 ]] || { echo "installed panel did not stay up (status $status)" >&2; exit 1; }
echo "package installs and the installed panel starts"
