# The Debian package: cpack -G DEB in the build folder. Its dependencies are
# read off the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VENDOR "Vandrel")
set(CPACK_PACKAGE_CONTACT "${VANDREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reference on home food therapy")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop reference on home food therapy with a Chinese interface: catalogues\n"
    "of recipes, foods and dishes, a personal catalogue, and a table of foods said\n"
    "not to go together.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vandrel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese face the window is laid out for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
