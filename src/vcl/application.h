// The application object of the window layer: the program's title, how long
// hints stay up, dispatching pending events, the default error report for
// an exception that escapes an event handler, and the hooks that see the
// application window's messages (volumes that arrive and leave).
#pragma once

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace trimwell::platform {
class MountTableWatch;
}

namespace trimwell::vcl {

// The device-change message: a volume arrived or left, or, with another
// event, some other device or mount changed.
inline constexpr uint32_t kDeviceChangeMessage = 537;
inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr uint32_t kDeviceNodesChanged = 0x0007;  // no header
inline constexpr uint32_t kDeviceTypeVolume = 2;

// The broadcast header that a device-change message points to; a volume's
// notice carries its letters after it.
struct DeviceBroadcastHeader {
  uint32_t size = 0;
  uint32_t deviceType = 0;
  uint32_t reserved = 0;
};
struct DeviceBroadcastVolume : DeviceBroadcastHeader {
  uint32_t unitMask = 0;  // bit 0 for A:, bit 25 for Z:
  uint16_t flags = 0;
};

// A message to the application window, as its hooks see it.
struct Message {
  uint32_t msg = 0;
  uint32_t event = 0;
  const DeviceBroadcastHeader* header = nullptr;  // null when the event has none
};

// A hook returns whether it handled the message.
using MessageHook = std::function<bool(const Message&)>;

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

  // Adds a hook that sees every message of the application window after the
  // hooks added before it; the number it gives removes it again.
  int AddMessageHook(MessageHook hook);
  void RemoveMessageHook(int id);
  // Hands a message to every hook in the order they were added, each seeing
  // it whatever the others answer; a hook removed meanwhile is skipped, and
  // an exception escaping one goes to the error report. True when a hook
  // handled it.
  bool DispatchToHooks(const Message& message);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Rebuilds the drive table after a mount change and tells the hooks.
  void DeliverVolumeNotices();

  std::string title_;
  int hintHidePause_ = 2500;
  std::vector<std::pair<int, MessageHook>> hooks_;
  int nextHookId_ = 1;
  std::unique_ptr<platform::MountTableWatch> mountWatch_;
  QSocketNotifier* mountNotifier_ = nullptr;
};

// Dispatches pending events for a loop that offers to after every small
// step (a folder search, say): the first offer dispatches, later ones only
// once `interval` has passed since the last dispatch ended. Dispatching at
// every step would cost more than the steps themselves, as each dispatch
// lays out and draws what the steps changed; a click still gets through
// within one interval and the step in hand.
class PacedDispatch {
 public:
  explicit PacedDispatch(std::chrono::milliseconds interval) : interval_(interval) {}
  void operator()();

 private:
  std::chrono::steady_clock::duration interval_;
  std::optional<std::chrono::steady_clock::time_point> last_;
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
