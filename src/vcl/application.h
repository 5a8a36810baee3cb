// The application object of the window layer: the program's title, how long
// hints stay up, dispatching pending events, and the default error report for
// an exception that escapes an event handler.
#pragma once

#include <QApplication>

#include <exception>
#include <string>
#include <utility>

namespace trimwell::vcl {

class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Milliseconds every hint (tooltip) of the program stays visible.
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int milliseconds) { hintHidePause_ = milliseconds; }

  // Dispatches every pending event and returns when none is left.
  static void ProcessMessages();

  // The default error report: a box titled with the application's title, an
  // error icon, an OK button and the error's text.
  void HandleException(std::exception_ptr error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string title_;
  int hintHidePause_ = 2500;
};

// The one application object.
Application* App();

// The window that a modal box or dialog belongs to: the active window or,
// while none is active (as just after another dialog closed), a visible one.
// Owned boxes stay above their owner, also when it stays on top.
QWidget* ActiveOwner();

// Runs an event handler; an exception escaping it goes to the default error
// report, so one failing command never ends the program.
template <class Handler>
void Guarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    App()->HandleException(std::current_exception());
  }
}

// What happens to a window that is being closed.
enum class CloseAction { None, Hide, Free, Minimize };

}  // namespace trimwell::vcl
