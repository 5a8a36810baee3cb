/*
 * Both windows' events pass through one filter; a minimise queues Restore, which brings back both
 * and puts the dialog in front. The guard is the dialog's child and ends with it.
 */
#include "vcl/minimise_guard.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "vcl/trace.h"

namespace trimwell::vcl {
namespace {

class MinimiseGuard final : public QObject {
 public:
  explicit MinimiseGuard(QWidget* dialog)
      : QObject(dialog),
        dialog_(dialog),
        owner_(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
    dialog->installEventFilter(this);
    if (owner_) owner_->installEventFilter(this);
  }
  ~MinimiseGuard() override {
    if (owner_) owner_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on these two widgets only, so the cast holds; while the dialog is hidden,
    // its owner may be minimised.
    if (event->type() == QEvent::WindowStateChange && dialog_->isVisible() &&
        static_cast<QWidget*>(watched)->isMinimized())
      // Once the window manager has finished the minimise it reports.
      QTimer::singleShot(0, this, &MinimiseGuard::Restore);
    return false;
  }

 private:
  void Restore() {
    // The dialog may have been hidden since this call was queued.
    if (!dialog_->isVisible()) return;
    bool restored = false;
    for (QWidget* w : {owner_.data(), dialog_})
      if (w && w->isMinimized()) {
        // Clearing this one flag keeps the others, so a maximised window returns maximised.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        restored = true;
      }
    if (restored) Trace("Unminimised", dialog_->windowTitle().toStdString());
    // The dialog stays in front, with the keyboard.
    dialog_->raise();
    dialog_->activateWindow();
  }

  QWidget* dialog_;  // the parent of this object
  // Turns null if the owner is destroyed first.
  QPointer<QWidget> owner_;
};

}  // namespace

void KeepUnminimisedWithOwner(QWidget* dialog) {
  new MinimiseGuard(dialog);
}

}  // namespace trimwell::vcl
