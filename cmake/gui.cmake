# The desktop program: the window layer on Qt, the forms, the executable, the
# files that ship beside it, and the tests of the windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(Threads REQUIRED)

# Process start and the executable's own path belong to the platform layer.
target_sources(trimwell_platform PRIVATE src/platform/process.cpp)
target_link_libraries(trimwell_platform PUBLIC Threads::Threads)

add_library(trimwell_vcl STATIC
  src/vcl/application.cpp
  src/vcl/controls.cpp
  src/vcl/file_dialog.cpp
  src/vcl/list_box.cpp
  src/vcl/message_box.cpp
)
target_link_libraries(trimwell_vcl PUBLIC trimwell_platform Qt6::Widgets)
set_target_properties(trimwell_vcl PROPERTIES AUTOMOC ON)

add_library(trimwell_forms STATIC
  src/forms/glyphs.cpp
  src/forms/mainform.cpp
)
target_link_libraries(trimwell_forms PUBLIC trimwell_vcl trimwell_core)
set_target_properties(trimwell_forms PROPERTIES AUTOMOC ON)

add_executable(trimwell src/app/main.cpp)
target_link_libraries(trimwell PRIVATE trimwell_forms)
install(TARGETS trimwell RUNTIME DESTINATION bin)

# Files that ship beside the executable, copied into the build on every build.
set(TRIMWELL_SHIPPED_FILES versions.txt license.txt)
set(trimwell_shipped_outputs)
foreach(name IN LISTS TRIMWELL_SHIPPED_FILES)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/${name} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${name}
    COMMENT "Copying ${name}")
  list(APPEND trimwell_shipped_outputs ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(trimwell_shipped_files ALL DEPENDS ${trimwell_shipped_outputs})
add_dependencies(trimwell trimwell_shipped_files)
install(FILES ${TRIMWELL_SHIPPED_FILES} DESTINATION bin)

if(TRIMWELL_TESTS)
  add_executable(trimwell_gui_tests
    tests/gui_main.cpp
    tests/gui_file_list_test.cpp
    tests/gui_main_window_test.cpp
    tests/gui_compress_test.cpp
  )
  target_link_libraries(trimwell_gui_tests PRIVATE trimwell_forms GTest::gtest)
  add_dependencies(trimwell_gui_tests trimwell_shipped_files)
  add_test(NAME gui COMMAND trimwell_gui_tests)
  set_tests_properties(gui PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
