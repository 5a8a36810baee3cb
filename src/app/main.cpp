// Program entry: the application object, then the splash screen as the first
// and main window. The splash opens the main window; when that closes it
// closes the splash, which ends the program with exit status 0.
#include <QApplication>

#include "forms/artwork.h"
#include "forms/splashscreen.h"
#include "vcl/application.h"
#include "vcl/forms.h"

int main(int argc, char** argv) {
  trimwell::vcl::Application application(argc, argv);
  QApplication::setWindowIcon(trimwell::ProgramIcon());
  // Ties the windows to the desktop entry (trimwell.desktop) and its icon.
  QGuiApplication::setDesktopFileName("trimwell");
  application.SetTitle("Trimwell");
  application.SetHintHidePause(10000);

  trimwell::vcl::CreateForm(trimwell::Splash);
  trimwell::vcl::Run();
  return 0;
}
