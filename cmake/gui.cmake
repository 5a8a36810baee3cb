# The desktop program: the window layer on Qt, the forms, the executable, the
# files that ship beside it, and the tests of the windows.
# D-Bus: the places of controls told to assistive tools (src/vcl/scaled_places.h).
find_package(Qt6 REQUIRED COMPONENTS Widgets LinguistTools DBus)
find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)

add_library(trimwell_vcl STATIC
  src/vcl/accessible.cpp
  src/vcl/application.cpp
  src/vcl/beep.cpp
  src/vcl/bitmap_resources.cpp
  src/vcl/colour_contrast.cpp
  src/vcl/controls.cpp
  src/vcl/file_dialog.cpp
  src/vcl/font_text_height.cpp
  src/vcl/forms.cpp
  src/vcl/frame_fit.cpp
  src/vcl/frame_pacer.cpp
  src/vcl/graphical_session.cpp
  src/vcl/items_model.cpp
  src/vcl/jpeg_picture.cpp
  src/vcl/list_box.cpp
  src/vcl/message_box.cpp
  src/vcl/modal_guard.cpp
  src/vcl/owner_draw_combo_box.cpp
  src/vcl/owner_draw_delegate.cpp
  src/vcl/owner_draw_list_box.cpp
  src/vcl/owner_drawn.h
  src/vcl/scaled_places.cpp
  src/vcl/shell.cpp
  src/vcl/shell_icons.cpp
  src/vcl/trace.cpp
  src/vcl/translations.cpp
)
target_link_libraries(trimwell_vcl PUBLIC trimwell_platform Qt6::Widgets PRIVATE Qt6::DBus JPEG::JPEG)
set_target_properties(trimwell_vcl PROPERTIES AUTOMOC ON)
# The controls' own bitmaps, built into the window layer as ":/bitmaps/NAME.bmp"
# so that every program linking it has them.
qt_add_resources(trimwell_vcl trimwell_bitmaps PREFIX "/bitmaps" BASE art/nfc FILES
  art/nfc/NFC_CLOSEDFOLDER.bmp art/nfc/NFC_OPENFOLDER.bmp art/nfc/NFC_CURRENTFOLDER.bmp
  art/nfc/NFC_HARD.bmp art/nfc/NFC_FLOPPY.bmp art/nfc/NFC_NETWORK.bmp
  art/nfc/NFC_CDROM.bmp art/nfc/NFC_RAM.bmp
  art/nfc/NFC_CLOSEDFOLDER95.bmp art/nfc/NFC_OPENFOLDER95.bmp art/nfc/NFC_CURRENTFOLDER95.bmp
  art/nfc/NFC_HARD95.bmp art/nfc/NFC_FLOPPY95.bmp art/nfc/NFC_NETWORK95.bmp
  art/nfc/NFC_CDROM95.bmp art/nfc/NFC_RAM95.bmp)

# The folder browsing controls: the directory list and the drive selector.
# Their classes share one header, which no source file is named after, so it
# is listed for AUTOMOC to find.
add_library(trimwell_controls STATIC
  src/controls/NewFCtrl.h
  src/controls/control_pictures.cpp
  src/controls/directory_tree_accessible.cpp
  src/controls/directory_list_box.cpp
  src/controls/drive_combo_box.cpp
)
target_link_libraries(trimwell_controls PUBLIC trimwell_vcl trimwell_core)
set_target_properties(trimwell_controls PROPERTIES AUTOMOC ON)

add_library(trimwell_forms STATIC
  src/forms/aboutform.cpp
  src/forms/accessible_names.cpp
  src/forms/artwork.cpp
  src/forms/command_line_files.cpp
  src/forms/dir.cpp
  src/forms/glyphs.cpp
  src/forms/link_colour.cpp
  src/forms/main_batch_window.h
  src/forms/mainform.cpp
  src/forms/mainform_controls.cpp
  src/forms/run_choices.cpp
  src/forms/run_details.cpp
  src/forms/mainform_keys.cpp
  src/forms/splashscreen.cpp
  src/forms/translated.cpp
)
target_link_libraries(trimwell_forms PUBLIC trimwell_controls trimwell_vcl trimwell_core)
set_target_properties(trimwell_forms PROPERTIES AUTOMOC ON)
# The pictures the windows show, built into the program as ":/art/...".
qt_add_resources(trimwell_forms trimwell_art PREFIX "/" FILES
  art/trimwell-16.png art/trimwell-24.png art/trimwell.png art/trimwell-48.png art/trimwell-64.png
  art/logo.bmp art/key.jpg art/check.bmp art/cross.bmp)
# The program's texts in other languages (translations/trimwell_<language>.ts),
# compiled by lrelease in the build and built into the program as
# ":/i18n/trimwell_<language>.qm". The target trimwell_forms_lupdate brings
# the .ts files up to date with the texts marked in the windows and the core.
file(GLOB trimwell_translated_sources CONFIGURE_DEPENDS
  src/forms/*.cpp src/forms/*.h src/controls/*.cpp src/core/*.h src/core/*.cpp)
set(trimwell_lupdate_options
  -tr-function-alias QT_TRANSLATE_NOOP+=TRIMWELL_UI_TEXT -locations none -no-obsolete)
qt_add_translations(trimwell_forms TS_FILES translations/trimwell_de.ts RESOURCE_PREFIX /i18n
  SOURCES ${trimwell_translated_sources} LUPDATE_OPTIONS ${trimwell_lupdate_options})

add_executable(trimwell src/app/main.cpp src/app/command_line.cpp)
target_link_libraries(trimwell PRIVATE trimwell_forms)
target_compile_definitions(trimwell PRIVATE TRIMWELL_VERSION="${PROJECT_VERSION}")
install(TARGETS trimwell RUNTIME DESTINATION bin COMPONENT desktop)
# The desktop's menu entry and its icon at each size a desktop shows.
install(FILES desktop/trimwell.desktop DESTINATION share/applications COMPONENT desktop)
foreach(size 16 24 32 48 64 128 256)
  set(icon art/trimwell-${size}.png)
  if(size EQUAL 32)
    set(icon art/trimwell.png)
  endif()
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME trimwell.png
          COMPONENT desktop)
endforeach()

# Files that ship beside the executable, copied into the build on every build
# (installed, they go to the documentation folder: see package.cmake).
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

# The window tests and benchmarks run on Qt's offscreen platform and hold its
# notes back; the program itself does not.
if(TRIMWELL_TESTS OR TRIMWELL_BENCH)
  add_library(trimwell_offscreen_notes STATIC src/vcl/offscreen_notes.cpp)
  target_include_directories(trimwell_offscreen_notes PUBLIC src)
  target_link_libraries(trimwell_offscreen_notes PUBLIC Qt6::Core)
endif()

if(TRIMWELL_TESTS)
  add_executable(trimwell_gui_tests
    tests/gui_main.cpp
    tests/gui_file_list_test.cpp
    tests/gui_main_window_test.cpp
    tests/gui_compress_test.cpp
    tests/gui_keyboard_test.cpp
    tests/gui_splash_test.cpp
    tests/jpeg_picture_test.cpp
    tests/gui_about_test.cpp
    tests/gui_accessibility_test.cpp
    tests/gui_signal_test.cpp
    tests/gui_no_display_test.cpp
    tests/gui_volume_notice_test.cpp
    tests/gui_shell_icons_test.cpp
    tests/gui_bitmap_resources_test.cpp
    tests/gui_directory_list_test.cpp
    tests/gui_drive_selector_test.cpp
    tests/gui_folder_controls_paint_test.cpp
    tests/gui_add_directory_test.cpp
    tests/gui_command_line_test.cpp
    src/app/command_line.cpp
    tests/gui_run_choices_test.cpp
    tests/gui_contrast_test.cpp
    tests/gui_language_test.cpp
  )
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(trimwell_gui_tests PRIVATE trimwell_forms trimwell_offscreen_notes Qt6::Test
                        GTest::gtest)
  target_compile_definitions(trimwell_gui_tests PRIVATE TRIMWELL_ART_DIR="${CMAKE_SOURCE_DIR}/art"
    TRIMWELL_GUI="$<TARGET_FILE:trimwell>")
  add_dependencies(trimwell_gui_tests trimwell)
  add_dependencies(trimwell_gui_tests trimwell_shipped_files)
  trimwell_test_cases(trimwell_gui_tests gui "QT_QPA_PLATFORM=offscreen")
  # Every marked text has its German translation, and the file is up to date.
  add_test(NAME translations
           COMMAND ${CMAKE_SOURCE_DIR}/tests/translations_test.sh $<TARGET_FILE:Qt6::lupdate>
                   ${CMAKE_SOURCE_DIR}/translations/trimwell_de.ts ${trimwell_lupdate_options}
                   -I ${CMAKE_SOURCE_DIR}/src --
                   ${trimwell_translated_sources})
  trimwell_script_test(translations)
endif()

if(TRIMWELL_BENCH)
  add_executable(trimwell_folder_list_bench bench/folder_list_bench.cpp)
  target_link_libraries(trimwell_folder_list_bench PRIVATE trimwell_controls
                        trimwell_offscreen_notes benchmark::benchmark)
  add_executable(trimwell_add_directory_bench bench/add_directory_bench.cpp)
  target_link_libraries(trimwell_add_directory_bench PRIVATE trimwell_forms trimwell_offscreen_notes)
  add_executable(trimwell_compress_all_bench bench/compress_all_bench.cpp)
  target_link_libraries(trimwell_compress_all_bench PRIVATE trimwell_forms trimwell_offscreen_notes
                        Threads::Threads)
endif()
