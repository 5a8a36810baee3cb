// Program entry: the application object, then the splash screen as the first
// and main window. The splash opens the main window; when that closes it
// closes the splash, which ends the program with exit status 0. Without a
// graphical session it prints one line saying so and ends with status 1.
// --help and --version answer on standard output and end with status 0
// before any of that: they need no window, nor a session.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "forms/artwork.h"
#include "forms/splashscreen.h"
#include "platform/base/interrupts.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/graphical_session.h"
#include "vcl/trace.h"
#include "vcl/translations.h"

namespace {

constexpr const char* kHelp =
    "Usage: trimwell [--help | --version]\n"
    "\n"
    "The desktop program of Trimwell: it makes HTML, ASP, PHP and CFM files\n"
    "smaller in place (every line loses its leading whitespace, and the lines\n"
    "that become empty are dropped). It needs a graphical session and reads\n"
    "no other arguments. For scripts, build pipelines and machines without a\n"
    "display, trimwell-cli --help shows the command-line program.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// The answer to --help or --version, when one of them is among the
// arguments (the first one counts); nothing for a start of the program.
const char* TerminalAnswer(int argc, char** argv) {
  static const std::string version = std::string("trimwell ") + TRIMWELL_VERSION + "\n";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kHelp;
    if (std::strcmp(argv[i], "--version") == 0) return version.c_str();
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* answer = TerminalAnswer(argc, argv)) {
    std::fputs(answer, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (std::optional<std::string> missing = trimwell::vcl::MissingGraphicalSession(argc, argv)) {
    std::fprintf(stderr, "trimwell: %s\n", missing->c_str());
    return 1;
  }
  auto x11OnWayland = std::make_unique<trimwell::vcl::X11OnWaylandChoice>(argc, argv);
  // A display that is set but does not open gets one line too, not Qt's own.
  auto displayGuard = std::make_unique<trimwell::vcl::DisplayOpenGuard>(argc, argv);
  trimwell::vcl::Application application(argc, argv);
  trimwell::vcl::LoadTranslations();
  displayGuard.reset();
  x11OnWayland.reset();
  trimwell::vcl::Trace("Application.Platform", QGuiApplication::platformName().toStdString());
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
