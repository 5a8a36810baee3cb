# Every GoogleTest case is a ctest case of its own, named <suite>.<Test>.<Case>
# and labelled <suite>, so that one case can be run, timed and reported alone
# (`ctest -R core.FilesTest`, `ctest -L cli`). The cases are listed when ctest
# runs (PRE_TEST), from the binary as built, so a new case needs no new
# configure step.
#
# Each case runs with the environment the tests need and no more of the
# user's: settings and drive letters go to the build tree, never to the
# user's own ~/.config, and the runtime folder is one of the build's own, so
# Qt has no complaint to add to a program's standard error. A hang fails its
# case after TRIMWELL_TEST_TIMEOUT seconds instead of stalling the run.
include(GoogleTest)

set(TRIMWELL_TEST_TIMEOUT 300 CACHE STRING "Seconds one test case may run before it fails")

set(trimwell_test_runtime ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${trimwell_test_runtime})
file(CHMOD ${trimwell_test_runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(TRIMWELL_TEST_ENVIRONMENT
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache"
  "XDG_RUNTIME_DIR=${trimwell_test_runtime}")

# The cases of the GoogleTest binary `target` as the ctest suite `suite`;
# further arguments are further environment settings.
function(trimwell_test_cases target suite)
  gtest_discover_tests(${target}
    TEST_PREFIX "${suite}."
    TEST_LIST ${target}_cases
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${suite} TIMEOUT ${TRIMWELL_TEST_TIMEOUT})
  # The environment is a list, which gtest_discover_tests would split into
  # separate properties: it is set on the listed cases by a script of its own,
  # which ctest reads after the list.
  set(environment ${TRIMWELL_TEST_ENVIRONMENT} ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${script}
    "if(${target}_cases)\n"
    "  set_tests_properties(\${${target}_cases} PROPERTIES ENVIRONMENT \"${environment}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# A test that is one command (a script), as one case with the same
# environment, and the time limit given (in seconds) or the cases' own.
function(trimwell_script_test name)
  set(timeout ${TRIMWELL_TEST_TIMEOUT})
  if(ARGC GREATER 1)
    set(timeout ${ARGV1})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT ${timeout}
    ENVIRONMENT "${TRIMWELL_TEST_ENVIRONMENT}")
endfunction()
