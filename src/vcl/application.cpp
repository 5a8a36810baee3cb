#include "vcl/application.h"

#include <QHelpEvent>
#include <QSocketNotifier>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "platform/drives/volume_notices.h"
#include "vcl/accessible.h"
#include "vcl/message_box.h"

namespace trimwell::vcl {
namespace {
Application* theApplication = nullptr;

// A hint is plain text, shown as it is. A tooltip takes text that looks like
// markup (a file named "<b>x</b>.htm") for rich text: such a text goes as
// rich text that spells it out, blanks and all, on one line.
QString PlainHint(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  theApplication = this;
  // Every tooltip of the program goes through here, so each one stays up for
  // the hint hide pause.
  installEventFilter(this);
  InstallAccessibility();
  // The mount table's descriptor reports a change as an exceptional
  // condition (POLLPRI), never as readable data.
  mountWatch_ = std::make_unique<platform::MountTableWatch>();
  if (mountWatch_->Fd() >= 0) {
    mountNotifier_ = new QSocketNotifier(mountWatch_->Fd(), QSocketNotifier::Exception, this);
    connect(mountNotifier_, &QSocketNotifier::activated, this, &Application::DeliverVolumeNotices);
  }
}

Application::~Application() {
  delete mountNotifier_;
  if (theApplication == this) theApplication = nullptr;
}

int Application::AddMessageHook(MessageHook hook) {
  hooks_.emplace_back(nextHookId_, std::move(hook));
  return nextHookId_++;
}

void Application::RemoveMessageHook(int id) {
  std::erase_if(hooks_, [id](const auto& entry) { return entry.first == id; });
}

bool Application::DispatchToHooks(const Message& message) {
  std::vector<int> ids;
  for (const auto& entry : hooks_) ids.push_back(entry.first);
  bool handled = false;
  for (int id : ids) {
    auto it = std::find_if(hooks_.begin(), hooks_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == hooks_.end()) continue;
    MessageHook hook = it->second;  // a hook may remove itself
    Guarded([&] { handled = hook(message) || handled; });
  }
  return handled;
}

void Application::DeliverVolumeNotices() {
  std::optional<platform::VolumeChanges> changes = mountWatch_->TakeChanges();
  if (!changes) return;
  auto tell = [this](uint32_t event, uint32_t letters) {
    for (int i = 0; i < 26; ++i) {
      if (!(letters & (1u << i))) continue;
      DeviceBroadcastVolume volume;
      volume.size = sizeof volume;
      volume.deviceType = kDeviceTypeVolume;
      volume.unitMask = 1u << i;
      DispatchToHooks(Message{kDeviceChangeMessage, event, &volume});
    }
  };
  tell(kDeviceRemoveComplete, changes->removed);
  tell(kDeviceArrival, changes->arrived);
  if (!changes->removed && !changes->arrived)
    DispatchToHooks(Message{kDeviceChangeMessage, kDeviceNodesChanged, nullptr});
}

Application* App() {
  return theApplication;
}

QWidget* ActiveOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
      return w;
  return nullptr;
}

void Application::SetTitle(const std::string& title) {
  title_ = title;
  setApplicationName(QString::fromLocal8Bit(title.c_str()));
}

void Application::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PacedDispatch::operator()() {
  using Clock = std::chrono::steady_clock;
  if (last_ && Clock::now() - *last_ < interval_) return;
  Application::ProcessMessages();
  last_ = Clock::now();
}

void Application::HandleException(std::exception_ptr error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown error";
  }
  MessageBox(text, title_, BoxIcon::Error, BoxButtons::Ok);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
    return QApplication::eventFilter(watched, event);
  // The hint of a widget is its own tooltip or, as for a list's viewport, the
  // nearest one of its parents.
  auto* help = static_cast<QHelpEvent*>(event);
  for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    if (!w->toolTip().isEmpty()) {
      QToolTip::showText(help->globalPos(), PlainHint(w->toolTip()), static_cast<QWidget*>(watched),
                         {}, hintHidePause_);
      return true;
    }
    if (w->isWindow()) break;
  }
  return QApplication::eventFilter(watched, event);
}

}  // namespace trimwell::vcl
