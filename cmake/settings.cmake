# The settings store: the INI settings file (the private-profile files below
# it are the platform's config room).
target_sources(trimwell_core PRIVATE src/core/settings_ini.cpp)

if(TRIMWELL_TESTS)
  add_executable(trimwell_settings_tests
    tests/test_main.cpp
    tests/settings_test.cpp
  )
  target_link_libraries(trimwell_settings_tests PRIVATE trimwell_core GTest::gtest)
  trimwell_test_cases(trimwell_settings_tests settings)
endif()
