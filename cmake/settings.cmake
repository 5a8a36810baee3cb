# The settings store: private-profile routines and the INI settings file.
target_sources(trimwell_platform PRIVATE src/platform/private_profile.cpp
  src/platform/settings_location.cpp)
target_sources(trimwell_core PRIVATE src/core/settings_ini.cpp)

if(TRIMWELL_TESTS)
  add_executable(trimwell_settings_tests
    tests/test_main.cpp
    tests/settings_test.cpp
  )
  target_link_libraries(trimwell_settings_tests PRIVATE trimwell_core GTest::gtest)
  trimwell_test_cases(trimwell_settings_tests settings)
endif()
