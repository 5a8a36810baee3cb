// Program entry: the application object, then the splash screen as the first
// and main window. The splash opens the main window; when that closes it
// closes the splash, which ends the program with exit status 0.
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "forms/artwork.h"
#include "forms/splashscreen.h"
#include "platform/interrupts.h"
#include "vcl/application.h"
#include "vcl/forms.h"

int main(int argc, char** argv) {
  trimwell::vcl::Application application(argc, argv);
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
