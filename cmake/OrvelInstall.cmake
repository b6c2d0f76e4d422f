# Installing Orvel as a desktop application: the program, its desktop entry, the AppStream
# metainfo and the icon in the hicolor theme, drawn at build time from the design system's symbol.
# The translations are compiled into the program (OrvelCore's resources): nothing to install.
# CPack turns the same tree into a Debian package (scripts/package).

set(ORVEL_APPLICATION_ID com.qelvoran.Orvel)
# The date of the release named by the project version, for the metainfo's release entry.
set(ORVEL_RELEASE_DATE 2026-12-12)
set(ORVEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)

add_subdirectory(Tools/IconGenerator)

set(ORVEL_ICON_ROOT ${PROJECT_BINARY_DIR}/icons/hicolor)
set(ORVEL_ICON_FILES ${ORVEL_ICON_ROOT}/scalable/apps/${ORVEL_APPLICATION_ID}.svg)
foreach(size IN LISTS ORVEL_ICON_SIZES)
  list(APPEND ORVEL_ICON_FILES ${ORVEL_ICON_ROOT}/${size}x${size}/apps/${ORVEL_APPLICATION_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${ORVEL_ICON_FILES}
  COMMAND orvel-icon-generator ${ORVEL_ICON_ROOT} ${ORVEL_ICON_SIZES}
  DEPENDS orvel-icon-generator
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(orvel-icons ALL DEPENDS ${ORVEL_ICON_FILES})

configure_file(Resources/${ORVEL_APPLICATION_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${ORVEL_APPLICATION_ID}.metainfo.xml @ONLY)

install(FILES Resources/${ORVEL_APPLICATION_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${ORVEL_APPLICATION_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ORVEL_ICON_ROOT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The privileged helper and its systemd units; the application enables them on demand.
set(ORVEL_HELPER_INSTALLED_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvel/OrvelHelper)
set(ORVEL_APPLICATION_INSTALLED_PATH ${CMAKE_INSTALL_FULL_BINDIR}/orvel)
configure_file(Resources/com.qelvoran.OrvelHelper.service.in
  ${PROJECT_BINARY_DIR}/com.qelvoran.OrvelHelper.service @ONLY)
install(TARGETS OrvelHelper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/orvel)
install(FILES Resources/com.qelvoran.OrvelHelper.socket
  ${PROJECT_BINARY_DIR}/com.qelvoran.OrvelHelper.service
  DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VENDOR Qelvoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "countdown and alerts for the next meeting")
# The extended description below the summary line; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Orvel reads the user's calendars, shows the time left until the next meeting in the\n\
panel, alerts before it starts with a notification and a full-screen reminder, and\n\
joins the meeting in one step by opening its link.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qelvoran <orvel@qelvoran.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps works out the library packages the program needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform plugins (xcb), the
# interface's fonts and the speech model dictation recognises English with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-dejavu-core, pocketsphinx-en-us")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
