#include "vcl/application.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "vcl/message_box.h"

namespace trimwell::vcl {
namespace {
Application* theApplication = nullptr;
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  theApplication = this;
  // Every tooltip of the program goes through here, so each one stays up for
  // the hint hide pause.
  installEventFilter(this);
}

Application::~Application() {
  if (theApplication == this) theApplication = nullptr;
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
      QToolTip::showText(help->globalPos(), w->toolTip(), static_cast<QWidget*>(watched), {},
                         hintHidePause_);
      return true;
    }
    if (w->isWindow()) break;
  }
  return QApplication::eventFilter(watched, event);
}

}  // namespace trimwell::vcl
