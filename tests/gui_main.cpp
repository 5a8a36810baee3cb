// The window tests run on Qt's offscreen platform, with the application object
// set up as the program sets it up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/application.h"
#include "vcl/offscreen_notes.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  trimwell::vcl::QuietOffscreenNotes();
  testing::InitGoogleTest(&argc, argv);
  trimwell::vcl::Application application(argc, argv);
  application.SetTitle("Trimwell");
  application.SetHintHidePause(10000);
  return RUN_ALL_TESTS();
}
