# Every target is built with Debian's hardening flags, as dpkg-buildflags gives
# them with all hardening features on: fortify, the strong stack protector,
# format checks, full RELRO and immediate binding (PIE is the compiler's
# default). The build type keeps its own optimisation and debug information,
# and fortify is left out of Debug builds, where it cannot work without
# optimisation. Control-flow protection is added where the compiler knows it,
# since dpkg-buildflags before 1.22 leaves it out (the binaries get its
# endbr64 instructions, not the IBT/SHSTK note, which Debian 12's C start files
# lack). Without dpkg-buildflags
# (not a Debian system) the programs still get full RELRO and immediate binding.
option(TRIMWELL_DEBIAN_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)

if(TRIMWELL_DEBIAN_BUILDFLAGS AND DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$")
    set(debian_${kind} ${flags})
  endforeach()
  foreach(flag IN LISTS debian_CPPFLAGS)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options(${debian_CXXFLAGS})
  add_link_options(${debian_LDFLAGS})
else()
  add_link_options(LINKER:-z,relro,-z,now)
endif()

include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcf-protection TRIMWELL_HAS_CF_PROTECTION)
if(TRIMWELL_HAS_CF_PROTECTION AND NOT "-fcf-protection" IN_LIST debian_CXXFLAGS)
  add_compile_options(-fcf-protection)
endif()
