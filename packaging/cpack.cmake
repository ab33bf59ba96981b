# The Debian package (cpack -G DEB, or scripts/package.sh): everything `cmake --install` lays out,
# under /usr. Library dependencies come from dpkg-shlibdeps; what the game loads at run time without
# linking it is named here: the fonts it finds through fontconfig (DejaVu Sans, Noto Sans Arabic) and
# the GL libraries epoxy opens (GLX on X11, EGL on Wayland and offscreen).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "broadside")
set(CPACK_PACKAGE_VENDOR "The Broadside developers")
set(BROADSIDE_MAINTAINER "The Broadside developers" CACHE STRING "Maintainer field of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT "${BROADSIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade naval battle against seven computer captains")
# The long description, one paragraph in lines under 80 characters (CPack puts the summary above it).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Steer a sailing warship across an arena of sea and islands against seven\n"
  "computer captains. A danger zone closes on the centre and the last ship afloat\n"
  "wins. Gold won in battle buys hulls, captains and upgrades in the hangar.\n"
  "Touch, mouse, keyboard and gamepad controls.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# A Homepage field only for a published site (checked in metainfo.cmake); none is better than a dead one.
if(NOT BROADSIDE_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BROADSIDE_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# Only the game: the icon tool, tests and benchmarks stay in the build tree.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
