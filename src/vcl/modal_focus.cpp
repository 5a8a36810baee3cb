#include "vcl/modal_focus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace trimwell::vcl {
namespace {

class ModalFocus final : public QObject {
 public:
  explicit ModalFocus(QWidget* dialog)
      : QObject(dialog),
        dialog_(dialog),
        owner_(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
    dialog->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ModalFocus::FocusMoved);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Each time the dialog gets its window, that window is tied to the owner's.
    if (event->type() == QEvent::Show && owner_ && owner_->windowHandle() &&
        dialog_->windowHandle())
      dialog_->windowHandle()->setTransientParent(owner_->windowHandle());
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

  QWidget* dialog_;  // the parent of this object
  QPointer<QWidget> owner_;
};

}  // namespace

void KeepFocusInDialog(QWidget* dialog) {
  new ModalFocus(dialog);
}

}  // namespace trimwell::vcl
