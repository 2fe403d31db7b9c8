# Debian package: `cpack` in the build folder makes tessolan_<version>_<arch>.deb.
# The executables go to lib/tessolan, the demo collection (FW/, Patches/, demo/demo.cla) to
# share/tessolan (see demo/CMakeLists.txt). bin/tessolan and bin/tessolan-cli are one launcher
# script that runs the program from a per-user copy of that folder, since the program writes its
# settings file beside its executable.
if(WIN32)
  return()  # the launcher, desktop entry and Debian package are for Debian-like systems
endif()
set(TESSOLAN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/../packaging)

install(PROGRAMS ${TESSOLAN_PACKAGING_DIR}/tessolan-launcher.sh DESTINATION bin RENAME tessolan)
install(PROGRAMS ${TESSOLAN_PACKAGING_DIR}/tessolan-launcher.sh DESTINATION bin RENAME tessolan-cli)
install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan.desktop DESTINATION share/applications)
foreach(size 48 128 256)
  install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tessolan.png)
endforeach()
install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md DESTINATION share/doc/tessolan)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../docs/ DESTINATION share/doc/tessolan
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.smp")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessolan project")
set(CPACK_PACKAGE_CONTACT "Tessolan developers <tessolan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installs and removes binary patches in phone firmware images")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessolan recognises the version of a mobile-phone firmware image (*.cla), lists the patches\n\
written for it, shows which are installed, and writes or undoes the ticked ones in place.\n\
Includes the command-line companion tessolan-cli and a demo firmware with a demo patch collection.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are read from the executables by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "coreutils")
include(CPack)
