# Folder search: the file search component, its tests and its benchmark
# (the folder enumeration below it is the platform's search room).
target_sources(trimwell_core PRIVATE src/core/FileFind.cpp src/core/listing_cache.cpp)

if(TRIMWELL_TESTS)
  add_executable(trimwell_search_tests
    tests/test_main.cpp
    tests/dir_search_test.cpp
    tests/file_search_test.cpp
    tests/listing_cache_test.cpp
  )
  target_link_libraries(trimwell_search_tests PRIVATE trimwell_core GTest::gtest)
  trimwell_test_cases(trimwell_search_tests search)
endif()

if(TRIMWELL_BENCH)
  add_executable(trimwell_search_bench bench/search_bench.cpp)
  target_link_libraries(trimwell_search_bench PRIVATE trimwell_core)
endif()
