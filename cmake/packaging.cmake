# Debian package: `cpack` in the build folder makes tessolan_<version>-<release>_<arch>.deb.
# The executables go to lib/tessolan and run from there. bin/tessolan and bin/tessolan-cli are one
# launcher script that names each user's data folder (FW/, Patches/, made from share/tessolan, see
# demo/CMakeLists.txt) and settings folder to the program through TESSOLAN_DATA_DIR and
# TESSOLAN_CONFIG_DIR (packaging/tessolan-launcher.sh).
if(WIN32)
  return()  # the launcher, desktop files and Debian package are for Debian-like systems
endif()
set(TESSOLAN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(TESSOLAN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(TESSOLAN_DEB_RELEASE 1)  # the Debian revision: 1 for each new version, raised for a packaging-only change

install(PROGRAMS ${TESSOLAN_PACKAGING_DIR}/tessolan-launcher.sh DESTINATION bin RENAME tessolan)
install(PROGRAMS ${TESSOLAN_PACKAGING_DIR}/tessolan-launcher.sh DESTINATION bin RENAME tessolan-cli)

# Desktop integration: the menu entry opens firmware files (Exec=tessolan %f) of the MIME type that
# shared-mime-info learns from share/mime/packages; software centres read the AppStream metadata.
install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan.desktop DESTINATION share/applications)
install(FILES ${TESSOLAN_PACKAGING_DIR}/org.example.tessolan.metainfo.xml DESTINATION share/metainfo)
install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan-mime.xml DESTINATION share/mime/packages RENAME tessolan.xml)
foreach(size 48 128 256)
  install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tessolan.png)
endforeach()
install(FILES ${TESSOLAN_PACKAGING_DIR}/tessolan.svg DESTINATION share/icons/hicolor/scalable/apps)

install(FILES ${TESSOLAN_PACKAGING_DIR}/completions/tessolan-cli.bash
        DESTINATION share/bash-completion/completions RENAME tessolan-cli)
install(FILES ${TESSOLAN_PACKAGING_DIR}/completions/_tessolan-cli DESTINATION share/zsh/vendor-completions)

# The Debian changelog names the package's version; a version raised in project() without a new
# entry there would give a package whose changelog says otherwise.
file(STRINGS ${TESSOLAN_PACKAGING_DIR}/changelog.Debian TESSOLAN_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT TESSOLAN_CHANGELOG_TOP MATCHES "^tessolan \\(${PROJECT_VERSION}-${TESSOLAN_DEB_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian does not begin with version "
                      "${PROJECT_VERSION}-${TESSOLAN_DEB_RELEASE}: add an entry for it")
endif()

# Manual pages and the changelog are installed compressed; gzip -n keeps the name and time out, so
# the same sources give the same bytes.
set(TESSOLAN_GZIPPED)
foreach(page tessolan tessolan-cli)
  configure_file(${TESSOLAN_PACKAGING_DIR}/man/${page}.1.in ${TESSOLAN_PACKAGING_OUT}/${page}.1 @ONLY)
  list(APPEND TESSOLAN_GZIPPED ${TESSOLAN_PACKAGING_OUT}/${page}.1)
endforeach()
configure_file(${TESSOLAN_PACKAGING_DIR}/changelog.Debian ${TESSOLAN_PACKAGING_OUT}/changelog.Debian COPYONLY)
list(APPEND TESSOLAN_GZIPPED ${TESSOLAN_PACKAGING_OUT}/changelog.Debian)
set(TESSOLAN_GZIP_OUTPUTS)
foreach(file ${TESSOLAN_GZIPPED})
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND TESSOLAN_GZIP_OUTPUTS ${file}.gz)
endforeach()
add_custom_target(tessolan_packaging_docs ALL DEPENDS ${TESSOLAN_GZIP_OUTPUTS})
install(FILES ${TESSOLAN_PACKAGING_OUT}/tessolan.1.gz ${TESSOLAN_PACKAGING_OUT}/tessolan-cli.1.gz
        DESTINATION share/man/man1)

install(FILES ${TESSOLAN_PACKAGING_DIR}/copyright ${TESSOLAN_PACKAGING_OUT}/changelog.Debian.gz
        DESTINATION share/doc/tessolan)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md DESTINATION share/doc/tessolan)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../docs/ DESTINATION share/doc/tessolan
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.smp")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessolan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TESSOLAN_DEB_RELEASE})
set(CPACK_PACKAGE_VENDOR "Tessolan project")
set(CPACK_PACKAGE_CONTACT "Tessolan developers <tessolan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installs and removes binary patches in phone firmware images")
# Lines of at most 80 characters: the extended description is shown as it is written.
set(CPACK_PACKAGE_DESCRIPTION
  "Tessolan recognises the version of a mobile-phone firmware image (*.cla),\n\
lists the patches written for it, shows which are installed, and writes or\n\
undoes the ticked ones in place.\n\
.\n\
Includes the command-line companion tessolan-cli and a demo firmware with a\n\
demo patch collection.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are read from the executables by dpkg-shlibdeps (package dpkg-dev); the
# launcher needs only essential packages, which are never named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialog texts in Russian, loaded when present (qtbase_ru).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Folders the package makes are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
