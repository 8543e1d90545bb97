# `make package`: a Debian 12 package of the programs and their desktop files, installed under
# /usr. The libraries it needs are found by dpkg-shlibdeps from the executables; the Qt platform
# plugins are loaded at run time, not linked, so they are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME holdfolio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Holdfolio7 LLC")
set(CPACK_PACKAGE_CONTACT "Holdfolio maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Investment portfolio manager for private investors")
set(CPACK_PACKAGE_DESCRIPTION "Records the transaction history of investment accounts and \
shows the positions that result, with their cost basis by average cost or FIFO lots and their \
returns. Includes holdfolio-cli for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
