# Client code for Wayland protocols, made by wayland-scanner at build time from the protocols'
# XML files (Debian's wayland-protocols under its pkgdatadir, or a file kept in the tree):
#
#   orvel_wayland_protocol(<target> <xml file>)
#
# adds to <target> the protocol's client header, included as "<file name>-client-protocol.h",
# and its interface tables (C). wayland-scanner comes with libwayland-dev (scripts/setup).
find_package(PkgConfig REQUIRED)
pkg_get_variable(ORVEL_WAYLAND_SCANNER_FROM_PC wayland-scanner wayland_scanner)
find_program(ORVEL_WAYLAND_SCANNER NAMES wayland-scanner
  HINTS "${ORVEL_WAYLAND_SCANNER_FROM_PC}" REQUIRED)
# The interface tables wayland-scanner writes are C.
enable_language(C)

function(orvel_wayland_protocol target xml)
  cmake_path(GET xml STEM name)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(header "${folder}/${name}-client-protocol.h")
  set(code "${folder}/${name}-protocol.c")
  add_custom_command(OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${ORVEL_WAYLAND_SCANNER}" client-header "${xml}" "${header}"
    DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${ORVEL_WAYLAND_SCANNER}" private-code "${xml}" "${code}"
    DEPENDS "${xml}" VERBATIM)
  target_sources(${target} PRIVATE "${header}" "${code}")
  # Generated files stay out of the batches: they are C, and their names are the protocol's.
  set_source_files_properties("${code}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
