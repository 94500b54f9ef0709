set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "veskar24")
set(CPACK_PACKAGE_VENDOR "VESKAR24 panel developers")
set(CPACK_PACKAGE_CONTACT "${VESKAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator panel for the VESKAR24 24x24 audio matrix")
set(CPACK_PACKAGE_DESCRIPTION
  "The VESKAR24 is a networked audio crosspoint matrix with 24 inputs, 24
outputs and a gain on every channel, driven over TCP. This package holds
the operator panel, which shows the device's routing on a 24 x 24 grid,
changes crosspoints and gains live, names channels and saves and loads
whole settings as preset files; veskar24ctl, which does the same from
scripts; and veskar24-sim, a simulated matrix for trying both without
hardware.")
set(CPACK_PACKAGE_VERSION ${VESKAR_DISPLAY_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)
