// Program entry: the application object, then the splash screen as the first
// and main window. The splash opens the main window; when that closes it
// closes the splash, which ends the program with exit status 0. Without a
// graphical session it prints one line saying so and ends with status 1.
// --help and --version answer on standard output and end with status 0, and
// an unknown option is refused with status 2, before any of that: they need
// no window, nor a session. Files and folders named go to the file list when
// the main window opens.
#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "forms/artwork.h"
#include "forms/command_line_files.h"
#include "forms/splashscreen.h"
#include "platform/base/interrupts.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/graphical_session.h"
#include "vcl/trace.h"

int main(int argc, char** argv) {
  const trimwell::CommandLine commandLine = trimwell::ReadCommandLine(argc, argv);
  if (std::optional<int> status = trimwell::AnswerOnTerminal(commandLine, TRIMWELL_VERSION))
    return *status;
  // From here on argc and argv are Qt's own options alone; the files and
  // folders named are the file list's.
  trimwell::QtArguments qtArguments(commandLine);
  argc = qtArguments.Count();
  argv = qtArguments.Values();
  trimwell::SetCommandLinePaths(commandLine.paths);
  if (std::optional<std::string> missing = trimwell::vcl::MissingGraphicalSession(argc, argv)) {
    std::fprintf(stderr, "trimwell: %s\n", missing->c_str());
    return 1;
  }
  auto x11OnWayland = std::make_unique<trimwell::vcl::X11OnWaylandChoice>(argc, argv);
  // A display that is set but does not open gets one line too, not Qt's own.
  auto displayGuard = std::make_unique<trimwell::vcl::DisplayOpenGuard>(argc, argv);
  trimwell::vcl::Application application(argc, argv);
  displayGuard.reset();
  x11OnWayland.reset();
  trimwell::vcl::Trace("Application.Platform", QGuiApplication::platformName().toStdString());
  trimwell::vcl::Trace("Application.Style", QApplication::style()->name().toStdString());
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
