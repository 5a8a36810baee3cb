#include "vcl/modal_guard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "vcl/trace.h"

namespace trimwell::vcl {
namespace {

class ModalGuard final : public QObject {
 public:
  explicit ModalGuard(QWidget* dialog)
      : QObject(dialog),
        dialog_(dialog),
        owner_(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
    dialog->installEventFilter(this);
    if (owner_) owner_->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalGuard::FocusMoved);
  }
  ~ModalGuard() override {
    if (owner_) owner_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Each time the dialog gets its window, that window is tied to the owner's.
    if (event->type() == QEvent::Show && watched == dialog_ && owner_ && owner_->windowHandle() &&
        dialog_->windowHandle())
      dialog_->windowHandle()->setTransientParent(owner_->windowHandle());
    if (event->type() == QEvent::WindowStateChange && dialog_->isVisible() &&
        static_cast<QWidget*>(watched)->isMinimized())
      // Once the window manager has finished the minimise it reports.
      QTimer::singleShot(0, this, &ModalGuard::Restore);
    return false;
  }

 private:
  void FocusMoved(QWindow* window) {
    if (!window || !owner_ || window != owner_->windowHandle()) return;
    if (!dialog_->isVisible() || !dialog_->isModal()) return;
    // Once the window system has finished handing the focus over.
    QTimer::singleShot(0, this, [this] {
      if (!dialog_->isVisible() || !dialog_->isModal()) return;
      dialog_->raise();
      dialog_->activateWindow();
    });
  }

  void Restore() {
    if (!dialog_->isVisible()) return;
    bool restored = false;
    for (QWidget* w : {owner_.data(), dialog_})
      if (w && w->isMinimized()) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        restored = true;
      }
    if (restored) Trace("Unminimised", dialog_->windowTitle().toStdString());
    // The dialog stays in front, with the keyboard.
    dialog_->raise();
    dialog_->activateWindow();
  }

  QWidget* dialog_;  // the parent of this object
  QPointer<QWidget> owner_;
};

}  // namespace

void KeepModalDialogInFront(QWidget* dialog) {
  new ModalGuard(dialog);
}

}  // namespace trimwell::vcl
