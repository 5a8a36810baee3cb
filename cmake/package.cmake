# The Debian package: `cmake --build build --target package` makes
# trimwell_<version>_<arch>.deb in the build folder. Besides the programs and
# the desktop entry (installed with their targets), it holds the man pages,
# the bash completion, the AppStream metainfo and the documents.

# This version's release date, for the AppStream metainfo and the Debian
# changelog.
set(TRIMWELL_RELEASE_DATE 2026-12-15)
set(TRIMWELL_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(CPACK_PACKAGE_CONTACT "Norvane Software <trimwell@norvane.example>")

# The programs resolve their library symbols at start-up and then make the
# relocation tables read-only, as Debian builds its binaries.
foreach(program trimwell trimwell-cli)
  target_link_options(${program} PRIVATE LINKER:-z,relro,-z,now)
endforeach()

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(package_dir ${CMAKE_BINARY_DIR}/package)

# trimwell-cli(1) is made from the program's own --help and --version, so a
# new option shows in it by itself; trimwell(1) is written by hand. Both are
# compressed as Debian wants man pages (gzip -9n: no name, no time stamp).
add_custom_command(
  OUTPUT ${package_dir}/trimwell-cli.1 ${package_dir}/trimwell-cli.1.gz
  COMMAND ${HELP2MAN} --no-info --section 1 --source "Trimwell ${PROJECT_VERSION}"
          --name "compact web source files in place" --output ${package_dir}/trimwell-cli.1
          $<TARGET_FILE:trimwell-cli>
  COMMAND ${GZIP} -9n -c ${package_dir}/trimwell-cli.1 > ${package_dir}/trimwell-cli.1.gz
  DEPENDS trimwell-cli
  COMMENT "Making the man page trimwell-cli(1) from its --help")
configure_file(packaging/trimwell.1 ${package_dir}/trimwell.1 @ONLY)
add_custom_command(
  OUTPUT ${package_dir}/trimwell.1.gz
  COMMAND ${GZIP} -9n -c ${package_dir}/trimwell.1 > ${package_dir}/trimwell.1.gz
  DEPENDS ${package_dir}/trimwell.1
  COMMENT "Compressing the man page trimwell(1)")
add_custom_target(trimwell_man_pages ALL
  DEPENDS ${package_dir}/trimwell-cli.1.gz ${package_dir}/trimwell.1.gz)
install(FILES ${package_dir}/trimwell-cli.1.gz ${package_dir}/trimwell.1.gz
        DESTINATION share/man/man1)

install(FILES packaging/trimwell-cli.bash DESTINATION share/bash-completion/completions
        RENAME trimwell-cli)

configure_file(packaging/trimwell.metainfo.xml.in
               ${package_dir}/com.norvane.trimwell.metainfo.xml @ONLY)
install(FILES ${package_dir}/com.norvane.trimwell.metainfo.xml DESTINATION share/metainfo)

# The documents, where Version History looks for them in an installed
# program; the licence also as Debian's copyright file.
install(FILES versions.txt license.txt DESTINATION share/doc/trimwell)
install(FILES license.txt DESTINATION share/doc/trimwell RENAME copyright)
# Debian's changelog of the package, pointing at the version history.
configure_file(packaging/changelog.in ${package_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${package_dir}/changelog.gz
  COMMAND ${GZIP} -9n -c ${package_dir}/changelog > ${package_dir}/changelog.gz
  DEPENDS ${package_dir}/changelog)
add_custom_target(trimwell_changelog ALL DEPENDS ${package_dir}/changelog.gz)
install(FILES ${package_dir}/changelog.gz DESTINATION share/doc/trimwell)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trimwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvane Software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact web source files in place")
set(CPACK_PACKAGE_DESCRIPTION
    "Trimwell makes HTML, ASP, PHP and CFM files smaller in place: every line
loses its leading whitespace and the lines that become empty are dropped.
A file is rewritten only when it gets shorter.
.
The package holds the desktop program trimwell and the command-line
program trimwell-cli for scripts, build pipelines and pre-commit hooks.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs need are read from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

if(TRIMWELL_TESTS)
  add_test(NAME man_and_completion
           COMMAND ${CMAKE_SOURCE_DIR}/tests/man_and_completion_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR}/packaging/trimwell-cli.bash ${package_dir}/trimwell-cli.1.gz
                   ${package_dir}/trimwell.1.gz)
  # Every PHP file that parses before a compaction with --keep-pre parses after.
  add_test(NAME php_lint
           COMMAND ${CMAKE_SOURCE_DIR}/tests/php_lint_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(php_lint PROPERTIES SKIP_RETURN_CODE 77)
endif()
