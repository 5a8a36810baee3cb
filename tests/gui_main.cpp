// The window tests run on Qt's offscreen platform, with the application object
// set up as the program sets it up.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdlib>

#include "vcl/application.h"

namespace {
QtMessageHandler standardHandler = nullptr;

// The offscreen platform names every window feature it lacks; the rest of
// Qt's messages still show.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("This plugin does not support") || !standardHandler) return;
  standardHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  standardHandler = qInstallMessageHandler(QuietOffscreenNotes);
  testing::InitGoogleTest(&argc, argv);
  trimwell::vcl::Application application(argc, argv);
  application.SetTitle("Trimwell");
  application.SetHintHidePause(10000);
  return RUN_ALL_TESTS();
}
