// Program entry: the application object, then the splash screen as the first
// and main window. The splash opens the main window; when that closes it
// closes the splash, which ends the program with exit status 0. Without a
// graphical session it prints one line saying so and ends with status 1.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/artwork.h"
#include "forms/splashscreen.h"
#include "platform/interrupts.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/graphical_session.h"

int main(int argc, char** argv) {
  if (std::optional<std::string> missing = trimwell::vcl::MissingGraphicalSession(argc, argv)) {
    std::fprintf(stderr, "trimwell: %s\n", missing->c_str());
    return 1;
  }
  // A display that is set but does not open gets one line too, not Qt's own.
  auto displayGuard = std::make_unique<trimwell::vcl::DisplayOpenGuard>(argc, argv);
  trimwell::vcl::Application application(argc, argv);
  displayGuard.reset();
  QApplication::setWindowIcon(trimwell::ProgramIcon());
  // Ties the windows to the desktop entry (trimwell.desktop) and its icon.
  QGuiApplication::setDesktopFileName("trimwell");
  application.SetTitle("Trimwell");
  application.SetHintHidePause(10000);

  // Ctrl-C, SIGTERM and SIGHUP end the program between two files of Compress
  // All: the file in hand is finished or left as it was, and no temporary file
  // stays behind. Settings are written through at once, so nothing is lost.
  trimwell::platform::InstallInterruptHandlers();
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, [] {
    if (int signal = trimwell::platform::PendingInterrupt())
      std::_Exit(trimwell::platform::InterruptExitStatus(signal));
  });
  stopWatch.start(100);

  trimwell::vcl::CreateForm(trimwell::Splash);
  trimwell::vcl::Run();
  return 0;
}
