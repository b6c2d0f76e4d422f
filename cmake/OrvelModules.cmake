# The application's loadable modules: parts built as shared modules of their own and opened on
# first use (OrvelBase/LoadableModule.h), so that the libraries only they need are not loaded
# with the program. Built into ORVEL_MODULE_OUTPUT_DIRECTORY, where a program run from the build
# tree finds them; installed into ORVEL_MODULE_INSTALL_DIR, found from the installed program's
# folder through ORVEL_MODULES_FROM_PROGRAM.

set(ORVEL_MODULE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
set(ORVEL_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/orvel)
file(RELATIVE_PATH ORVEL_MODULES_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/orvel)

# orvel_module(<target> [LAYER <layer>]): a MODULE library, of the platform layer unless another
# is named (that of the highest library it links), made into one of the application's modules:
# named as its target (no "lib" prefix), nothing exported but the entry points marked for it, its
# static libraries' symbols kept inside, every symbol resolved, the C library always named.
function(orvel_module target)
  cmake_parse_arguments(ARG "" "LAYER" "" ${ARGN})
  if(NOT ARG_LAYER)
    set(ARG_LAYER platform)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ORVEL_MODULE_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
  # A module may call nothing of the C library itself (the compiler's --as-needed would then drop
  # it), yet it is unloaded through the C library's finaliser and must name it like every other
  # shared object does.
  target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed,-lc,--pop-state)
  # The fuzzing build's coverage hooks live in the fuzz driver, not in any library.
  if(NOT ORVEL_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  orvel_layer(${target} ${ARG_LAYER})
  set_property(GLOBAL APPEND PROPERTY ORVEL_MODULES ${target})
endfunction()
