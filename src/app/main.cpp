// Program entry: the application object, then the main window; the program
// ends with exit status 0 when the main window is closed.
#include "forms/mainform.h"
#include "vcl/application.h"

int main(int argc, char** argv) {
  trimwell::vcl::Application application(argc, argv);
  application.SetTitle("Trimwell");
  application.SetHintHidePause(10000);

  trimwell::TMain mainWindow;
  mainWindow.show();
  application.exec();
  return 0;
}
