// Whether the desktop program can open its windows here, and one clear line
// when it cannot: without a graphical session (an ssh login, a service) Qt
// would only say that its platform plugin could not be loaded and suggest
// reinstalling the program.
#pragma once

#include <optional>
#include <string>

namespace trimwell::vcl {

// The line to print when the program cannot open windows at all: neither
// DISPLAY nor WAYLAND_DISPLAY is set. Nothing when one is, or when the Qt
// platform asked for (QT_QPA_PLATFORM or a -platform argument) needs no
// display, as offscreen and minimal do.
std::optional<std::string> MissingGraphicalSession(int argc, char** argv);

// While alive, Qt's messages are held back, and Qt's failure to open the
// display (a fatal error) ends the program with exit status 1 after one line
// on standard error naming the display, in place of Qt's several lines.
// Whether a display opens is left to Qt itself, so its own rules (socket
// names, TCP displays, authorisation) decide. At the end the held messages
// go out as Qt would have printed them.
class DisplayOpenGuard {
 public:
  DisplayOpenGuard(int argc, char** argv);
  ~DisplayOpenGuard();
  DisplayOpenGuard(const DisplayOpenGuard&) = delete;
  DisplayOpenGuard& operator=(const DisplayOpenGuard&) = delete;
};

// On a Wayland desktop that also offers an X display (XWayland), the windows
// run on X11 when the user chose no platform: there the program places its
// windows, keeps the main window on top and a modal window's focus, which
// Wayland leaves to the compositor. While alive it asks Qt for xcb, then
// wayland should the X display not open; a user's own choice (-platform or
// QT_QPA_PLATFORM) stands. Made before the application object and dropped
// after it, so that programs started from the program get the user's own
// environment.
class X11OnWaylandChoice {
 public:
  X11OnWaylandChoice(int argc, char** argv);
  ~X11OnWaylandChoice();
  X11OnWaylandChoice(const X11OnWaylandChoice&) = delete;
  X11OnWaylandChoice& operator=(const X11OnWaylandChoice&) = delete;

 private:
  bool chosen_ = false;
};

}  // namespace trimwell::vcl
