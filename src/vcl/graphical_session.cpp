#include "vcl/graphical_session.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace trimwell::vcl {
namespace {

const char kCliHint[] = "trimwell-cli --help shows the command-line program";

// The platform asked for: a -platform argument (Qt reads it too), else
// QT_QPA_PLATFORM; empty for Qt's default.
QString RequestedPlatform(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
      return QString::fromLocal8Bit(argv[i + 1]);
  return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool IsDisplayPlatform(const QString& name) {
  return name == "xcb" || name.startsWith("wayland");
}

// Whether the platform shows windows on a display server. Qt's default does;
// a list of fallbacks ("wayland;xcb", each maybe with ":options") does when
// every one of them does.
bool NeedsDisplay(const QString& platform) {
  for (const QString& entry : platform.split(';', Qt::SkipEmptyParts))
    if (!IsDisplayPlatform(entry.section(':', 0, 0))) return false;
  return true;
}

// The display the platform tries to open, as the user set it.
std::string DisplayName(const QString& platform) {
  QString x = qEnvironmentVariable("DISPLAY");
  QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (platform.startsWith("wayland") || x.isEmpty())
    return "Wayland display \"" + wayland.toStdString() + "\"";
  return "display \"" + x.toStdString() + "\"";
}

// A Wayland session: its display is set, or the session says so.
bool IsWaylandSession() {
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland";
}

// What the guard's message handler needs; a handler is a plain function.
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;
std::string failureLine;

void HoldOrReportFailure(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt gives up on its platform plugin: the display did not open.
    std::fprintf(stderr, "trimwell: %s\n", failureLine.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::lock_guard lock(heldMutex);
  held.push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::optional<std::string> MissingGraphicalSession(int argc, char** argv) {
  if (!NeedsDisplay(RequestedPlatform(argc, argv))) return std::nullopt;
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return std::nullopt;
  return std::string(
             "the desktop program needs a graphical session (no DISPLAY or "
             "WAYLAND_DISPLAY is set); ") +
         kCliHint;
}

DisplayOpenGuard::DisplayOpenGuard(int argc, char** argv) {
  QString platform = RequestedPlatform(argc, argv);
  if (!NeedsDisplay(platform)) return;
  failureLine = "the desktop program needs a graphical session, and " + DisplayName(platform) +
                " cannot be opened; " + kCliHint;
  previousHandler = qInstallMessageHandler(HoldOrReportFailure);
}

DisplayOpenGuard::~DisplayOpenGuard() {
  if (!previousHandler) return;
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> messages;
  {
    std::lock_guard lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages)
    previousHandler(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
  previousHandler = nullptr;
}

X11OnWaylandChoice::X11OnWaylandChoice(int argc, char** argv) {
  if (!RequestedPlatform(argc, argv).isEmpty()) return;
  if (qEnvironmentVariableIsEmpty("DISPLAY") || !IsWaylandSession()) return;
  chosen_ = qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

X11OnWaylandChoice::~X11OnWaylandChoice() {
  if (chosen_) qunsetenv("QT_QPA_PLATFORM");
}

}  // namespace trimwell::vcl
