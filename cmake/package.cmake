# The Debian packages: `cmake --build build --target package` makes, in the
# build folder, trimwell-cli_<version>_<arch>.deb (the command-line program,
# its man page and completion; no desktop libraries, so a CI machine installs
# it alone) and trimwell_<version>_<arch>.deb (the desktop program, its
# desktop entry, icons, metainfo and man page; it depends on trimwell-cli).
# Each holds its own copyright and changelog.

# This version's release date, for the AppStream metainfo; the Debian
# revision counts changes to the packages alone, and its date heads the
# Debian changelog.
set(TRIMWELL_RELEASE_DATE 2026-12-15)
set(TRIMWELL_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(TRIMWELL_DEBIAN_REVISION 2)
set(TRIMWELL_PACKAGE_DATE_RFC2822 "Mon, 21 Dec 2026 12:00:00 +0000")
set(TRIMWELL_PACKAGE_VERSION ${PROJECT_VERSION}-${TRIMWELL_DEBIAN_REVISION})
set(CPACK_PACKAGE_CONTACT "Norvane Software <trimwell@norvane.example>")

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(package_dir ${CMAKE_BINARY_DIR}/package)

# trimwell-cli(1) is made from the program's own --help and --version, so a
# new option shows in it by itself, with its examples, files, environment and
# references from packaging/trimwell-cli.h2m; trimwell(1) is written by hand. Both are
# compressed as Debian wants man pages (gzip -9n: no name, no time stamp).
add_custom_command(
  OUTPUT ${package_dir}/trimwell-cli.1 ${package_dir}/trimwell-cli.1.gz
  COMMAND ${HELP2MAN} --no-info --section 1 --source "Trimwell ${PROJECT_VERSION}"
          --name "compact web source files in place"
          --include ${CMAKE_SOURCE_DIR}/packaging/trimwell-cli.h2m
          --output ${package_dir}/trimwell-cli.1 $<TARGET_FILE:trimwell-cli>
  COMMAND ${GZIP} -9n -c ${package_dir}/trimwell-cli.1 > ${package_dir}/trimwell-cli.1.gz
  DEPENDS trimwell-cli packaging/trimwell-cli.h2m
  COMMENT "Making the man page trimwell-cli(1) from its --help and packaging/trimwell-cli.h2m")
configure_file(packaging/trimwell.1 ${package_dir}/trimwell.1 @ONLY)
add_custom_command(
  OUTPUT ${package_dir}/trimwell.1.gz
  COMMAND ${GZIP} -9n -c ${package_dir}/trimwell.1 > ${package_dir}/trimwell.1.gz
  DEPENDS ${package_dir}/trimwell.1
  COMMENT "Compressing the man page trimwell(1)")
add_custom_target(trimwell_man_pages ALL
  DEPENDS ${package_dir}/trimwell-cli.1.gz ${package_dir}/trimwell.1.gz)
install(FILES ${package_dir}/trimwell-cli.1.gz DESTINATION share/man/man1 COMPONENT cli)
install(FILES ${package_dir}/trimwell.1.gz DESTINATION share/man/man1 COMPONENT desktop)

install(FILES packaging/trimwell-cli.bash DESTINATION share/bash-completion/completions
        RENAME trimwell-cli COMPONENT cli)

configure_file(packaging/trimwell.metainfo.xml.in
               ${package_dir}/com.norvane.trimwell.metainfo.xml @ONLY)
install(FILES ${package_dir}/com.norvane.trimwell.metainfo.xml DESTINATION share/metainfo
        COMPONENT desktop)

# The documents, where Version History looks for them in an installed
# program.
install(FILES versions.txt license.txt DESTINATION share/doc/trimwell COMPONENT desktop)
# Each package's copyright and Debian changelog (changelog.Debian.gz, as the
# version has a Debian revision).
configure_file(packaging/changelog.in ${package_dir}/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${package_dir}/changelog.Debian.gz
  COMMAND ${GZIP} -9n -c ${package_dir}/changelog.Debian > ${package_dir}/changelog.Debian.gz
  DEPENDS ${package_dir}/changelog.Debian)
add_custom_target(trimwell_changelog ALL DEPENDS ${package_dir}/changelog.Debian.gz)
foreach(component_package cli:trimwell-cli desktop:trimwell)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES packaging/copyright ${package_dir}/changelog.Debian.gz
          DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_PACKAGE_NAME trimwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TRIMWELL_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "Norvane Software")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs need are read from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME trimwell-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "compact web source files in place (command line)
Trimwell makes HTML, ASP, PHP and CFM files smaller in place: every line
loses its leading whitespace and the lines that become empty are dropped.
A file is rewritten only when it gets shorter.
.
This package holds trimwell-cli, the command-line program for scripts,
build pipelines and pre-commit hooks; it needs no graphical session.")
# Trimwell 2.01 shipped trimwell-cli in the package trimwell.
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "trimwell (<< ${TRIMWELL_PACKAGE_VERSION})")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "trimwell (<< ${TRIMWELL_PACKAGE_VERSION})")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME trimwell)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "compact web source files in place (desktop program)
Trimwell makes HTML, ASP, PHP and CFM files smaller in place: every line
loses its leading whitespace and the lines that become empty are dropped.
A file is rewritten only when it gets shorter.
.
This package holds the desktop program trimwell; the command-line program
is in trimwell-cli.")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "trimwell-cli (= ${TRIMWELL_PACKAGE_VERSION})")
# On a Wayland desktop without XWayland, Qt opens windows only through its
# Wayland plugin; Qt's own texts (message box buttons, file dialogs) come in
# the user's language from Qt's translations.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
include(CPack)

if(TRIMWELL_TESTS)
  add_test(NAME man_and_completion
           COMMAND ${CMAKE_SOURCE_DIR}/tests/man_and_completion_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR}/packaging/trimwell-cli.bash ${package_dir}/trimwell-cli.1.gz
                   ${package_dir}/trimwell.1.gz)
  # The man page's pre-commit hook and deploy examples, run as written.
  add_test(NAME hook_and_deploy
           COMMAND ${CMAKE_SOURCE_DIR}/tests/hook_and_deploy_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR}/packaging/trimwell-cli.h2m)
  trimwell_script_test(hook_and_deploy)
  # Every PHP file that parses before a compaction with --keep-pre parses after.
  add_test(NAME php_lint
           COMMAND ${CMAKE_SOURCE_DIR}/tests/php_lint_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(php_lint PROPERTIES SKIP_RETURN_CODE 77)
  # Compaction with --keep-pre keeps what PHP's tokenizer and acorn read in
  # every PHP and JavaScript file of the corpora and of the machine.
  add_test(NAME meaning
           COMMAND ${CMAKE_SOURCE_DIR}/tests/meaning_test.sh $<TARGET_FILE:trimwell-cli>
                   ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/meaning)
  set_tests_properties(meaning PROPERTIES SKIP_RETURN_CODE 77)
  trimwell_script_test(man_and_completion)
  # It runs php -l on every PHP file of its corpora and of the machine: some
  # minutes on a busy machine.
  trimwell_script_test(php_lint 900)
  # It copies some 14,000 files and reads them three times over: minutes.
  trimwell_script_test(meaning 1200)
endif()
