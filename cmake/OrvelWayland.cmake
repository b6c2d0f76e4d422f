# Wayland protocols for the application's own connection to the compositor (Sources/Platform/
# Wayland) and the clipboard's data control (Sources/Platform/Pasteboard). Each protocol's client
# header and glue code are generated at build time by wayland-scanner from the protocol files the
# distribution packages (wayland-protocols, Plasma's plasma-wayland-protocols), or from a file kept
# in the tree for one they do not carry; no generated file is kept in the tree.
#
# orvel_wayland_protocols(<target> <protocol.xml>...) adds them to <target>: the header of
# "ext-idle-notify-v1.xml" is included as "ext-idle-notify-v1-client-protocol.h".

# The glue code is C (its interface tables have C linkage rules).
enable_language(C)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(ORVEL_WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(ORVEL_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT ORVEL_WAYLAND_SCANNER OR NOT ORVEL_WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-scanner and wayland-protocols are needed (scripts/setup installs them)")
endif()
find_path(ORVEL_PLASMA_WAYLAND_PROTOCOLS_DIR idle.xml
  PATHS /usr/share/plasma-wayland-protocols REQUIRED NO_DEFAULT_PATH)

function(orvel_wayland_protocols target)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  file(MAKE_DIRECTORY "${folder}")
  foreach(protocol IN LISTS ARGN)
    get_filename_component(name "${protocol}" NAME_WE)
    set(header "${folder}/${name}-client-protocol.h")
    set(code "${folder}/${name}-protocol.c")
    add_custom_command(OUTPUT "${header}"
      COMMAND "${ORVEL_WAYLAND_SCANNER}" client-header "${protocol}" "${header}"
      DEPENDS "${protocol}" VERBATIM)
    add_custom_command(OUTPUT "${code}"
      COMMAND "${ORVEL_WAYLAND_SCANNER}" private-code "${protocol}" "${code}"
      DEPENDS "${protocol}" VERBATIM)
    # Not in a unity batch with the C++ sources, and without the C++ warnings' options.
    set_source_files_properties("${code}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
      COMPILE_OPTIONS "-w")
    target_sources(${target} PRIVATE "${header}" "${code}")
  endforeach()
  target_include_directories(${target} PRIVATE "${folder}")
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
