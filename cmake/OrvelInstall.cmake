# Installing Orvel as a desktop application: the program, its desktop entry, the AppStream
# metainfo and the icon in the hicolor theme, drawn at build time from the design system's symbol;
# the privileged helper with its systemd units and polkit action; the manual page and the Debian
# copyright and changelog. The translations are compiled into the program (OrvelCore's
# resources): nothing to install. CPack turns the same tree into a Debian package
# (scripts/package), built from the build tree the tests use.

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

# The modules the program opens on first use (the desktop calendar service's store, the speech
# engine, the network), in <libdir>/orvel, where the program finds them from its own folder.
get_property(ORVEL_MODULES GLOBAL PROPERTY ORVEL_MODULES)

# The installed programs are linked by the distribution's default linker, as the package has
# always been built: the application packs its relative relocations (-z pack-relative-relocs),
# which Debian 12's LLD does not know and would drop with a warning.
if(ORVEL_LLD)
  foreach(target IN ITEMS orvel OrvelHelper ${ORVEL_MODULES})
    target_link_options(${target} PRIVATE -fuse-ld=bfd)
  endforeach()
endif()
install(TARGETS ${ORVEL_MODULES} LIBRARY DESTINATION ${ORVEL_MODULE_INSTALL_DIR})

# The privileged helper and its systemd units; the application enables them on demand.
set(ORVEL_HELPER_INSTALLED_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvel/OrvelHelper)
set(ORVEL_APPLICATION_INSTALLED_PATH ${CMAKE_INSTALL_FULL_BINDIR}/orvel)
configure_file(Resources/com.qelvoran.OrvelHelper.service.in
  ${PROJECT_BINARY_DIR}/com.qelvoran.OrvelHelper.service @ONLY)
install(TARGETS OrvelHelper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/orvel)
install(FILES Resources/com.qelvoran.OrvelHelper.socket
  ${PROJECT_BINARY_DIR}/com.qelvoran.OrvelHelper.service
  DESTINATION lib/systemd/system)
# The action the helper asks polkit for before it removes an item.
install(FILES Resources/${ORVEL_APPLICATION_ID}.policy
  DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

# The manual page and the Debian changelog, compressed the way Debian ships them: gzip at its
# strongest and without the file's name and time, so that the same sources give the same bytes.
set(ORVEL_PACKAGE_NAME orvel)
set(ORVEL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ORVEL_PACKAGE_NAME})
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(docs/orvel.1.in ${PROJECT_BINARY_DIR}/packaging/orvel.1 @ONLY)
# The changelog's newest entry names the version being packaged: a release that forgets the
# changelog stops here instead of shipping a package whose history ends one version early.
file(STRINGS packaging/debian/changelog ORVEL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT ORVEL_CHANGELOG_HEAD MATCHES "^${ORVEL_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with \"${ORVEL_CHANGELOG_HEAD}\"; "
    "its newest entry must be version ${PROJECT_VERSION}")
endif()
configure_file(packaging/debian/changelog ${PROJECT_BINARY_DIR}/packaging/changelog COPYONLY)
set(ORVEL_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/packaging/orvel.1.gz
  ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${ORVEL_COMPRESSED_DOCS}
  COMMAND ${GZIP_PROGRAM} -9nkf orvel.1 changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/orvel.1 ${PROJECT_BINARY_DIR}/packaging/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(orvel-compressed-docs ALL DEPENDS ${ORVEL_COMPRESSED_DOCS})
install(FILES ${PROJECT_BINARY_DIR}/packaging/orvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A native package: its one changelog is named changelog.gz.
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz packaging/debian/copyright
  DESTINATION ${ORVEL_PACKAGE_DOCDIR})

# Everything the install rules above take from the build tree, so that scripts/package can build
# just these and not the test suites; installing (and CPack) then builds nothing itself.
add_custom_target(orvel-installable DEPENDS orvel ${ORVEL_MODULES} OrvelHelper orvel-icons
  orvel-compressed-docs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# What the package check (scripts/package --check) needs to know of this tree: the application id
# and the icon sizes, as arguments of Tests/InstallTests/check-package.sh after the package.
list(JOIN ORVEL_ICON_SIZES " " ORVEL_ICON_SIZES_TEXT)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/check-arguments
  "${ORVEL_APPLICATION_ID} ${ORVEL_ICON_SIZES_TEXT}\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Qelvoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "countdown and alerts for the next meeting")
# The extended description below the summary line; CPack indents each line by one space, and
# Debian's tools show 80 columns, so no line here is longer than 79.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Orvel reads the user's calendars, shows the time left until the next meeting\n\
in the panel, alerts before it starts with a notification and a full-screen\n\
reminder, and joins the meeting in one step by opening its link.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qelvoran <orvel@qelvoran.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build tree carries debug information (RelWithDebInfo); the package does not.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps works out the library packages the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started at run time, so dpkg-shlibdeps cannot see them: Qt's platform plug-ins (xcb),
# Qt's SQLite driver (the clipboard history's store) and xdg-open, which opens meeting links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, xdg-utils")
# Wanted for the whole experience, but Orvel runs without each: the desktop's calendar service
# (else only the calendars folder is read), the speech model (else dictation says it is
# unavailable), polkit (else the helper removes nothing) and the interface's fonts, with the Noto
# CJK faces for Japanese, Chinese and Korean text in meeting titles and clips; gio and GVfs's
# backends, with which force delete asks the desktop to mount a lost network share again; the
# desktop portal, through which screenshots are taken in a Wayland session (the desktop brings
# its backend).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "evolution-data-server, pocketsphinx-en-us, polkitd, \
libglib2.0-bin, gvfs-backends, fonts-noto-core, fonts-noto-extra, fonts-noto-mono, fonts-dejavu-core, fonts-noto-cjk, \
xdg-desktop-portal")
# GNOME Shell shows no tray item without the AppIndicator extension; other desktops need nothing.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
# Qt's own texts (standard buttons, the file chooser) in the interface's language; without them
# they are English.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", qt6-translations-l10n")
# Stripping leaves the compilers' .comment notes in; Debian's own packages drop them too.
set(ORVEL_STRIPPED_FILES "\"${CMAKE_INSTALL_BINDIR}/orvel\" \"${CMAKE_INSTALL_LIBEXECDIR}/orvel/OrvelHelper\"")
foreach(module IN LISTS ORVEL_MODULES)
  string(APPEND ORVEL_STRIPPED_FILES " \"${ORVEL_MODULE_INSTALL_DIR}/${module}.so\"")
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${ORVEL_STRIPPED_FILES})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The maintainer scripts tell systemd about the helper's units, restart a running helper after an
# upgrade, and stop it and drop its socket's enablement when the package goes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
