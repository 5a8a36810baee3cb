#include "vcl/forms.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace trimwell::vcl {
namespace {

std::vector<QPointer<QWidget>> forms;  // in creation order
bool running = false;
bool terminated = false;

// Ends a modal loop once its form is hidden; a minimised form stays visible.
class ModalWatch : public QObject {
 public:
  ModalWatch(QWidget* form, QEventLoop& loop) : form_(form), loop_(loop) {
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Hide && form_->isHidden()) loop_.quit();
    return false;
  }

 private:
  QWidget* form_;
  QEventLoop& loop_;
};

}  // namespace

void AddForm(QWidget* form) {
  forms.emplace_back(form);
}

QWidget* MainForm() {
  return forms.empty() ? nullptr : forms.front().data();
}

void ShowModal(QWidget* form) {
  std::vector<QPointer<QWidget>> disabled;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    bool isWindow = w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
    if (w != form && isWindow && w->isVisible() && w->isEnabled()) {
      w->setEnabled(false);
      disabled.emplace_back(w);
    }
  }
  {
    QEventLoop loop;
    QPointer<QWidget> guard(form);
    ModalWatch watch(form, loop);
    form->show();
    if (guard && !form->isHidden() && !(running && terminated)) loop.exec(QEventLoop::DialogExec);
    if (guard) form->removeEventFilter(&watch);
  }
  for (QPointer<QWidget>& w : disabled)
    if (w) w->setEnabled(true);
}

QFont PixelFont(const QStringList& families, int pixels, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

namespace {

QMargins FrameMargins(QWidget* form) {
  QWindow* window = form->windowHandle();
  return window ? window->frameMargins() : QMargins();
}

// Centres a form again once the window manager has put it on screen with its
// frame: when a form is first shown its frame is not known yet, and the
// window manager places a new window as it likes. Done once, before the user
// can have moved the form.
class CentreWhenFramed final : public QObject {
 public:
  explicit CentreWhenFramed(QWidget* form) : QObject(form), form_(form) {
    form->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose) exposed_ = true;
    if (exposed_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose) &&
        !FrameMargins(form_).isNull()) {
      QWindow* window = form_->windowHandle();
      window->removeEventFilter(this);
      // The window places its frame itself: the widget's cached frame may
      // still be the one from before the window manager framed it.
      const QSize outer = form_->size().grownBy(FrameMargins(form_));
      if (QScreen* screen = form_->screen())
        window->setFramePosition(screen->availableGeometry().center() -
                                 QRect(QPoint(0, 0), outer).center());
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* form_;
  bool exposed_ = false;
};

}  // namespace

void CentreOnScreen(QWidget* form) {
  if (QScreen* s = form->screen())
    form->move(s->availableGeometry().center() - form->frameGeometry().center() + form->pos());
}

void CentreOnScreenOnceFramed(QWidget* form) {
  CentreOnScreen(form);
  if (form->isWindow() && form->windowHandle() && FrameMargins(form).isNull())
    new CentreWhenFramed(form);
}

int Run() {
  if (QWidget* main = MainForm()) main->show();
  running = true;
  int status = terminated ? 0 : QApplication::exec();
  running = false;
  DestroyForms();
  return status;
}

void Terminate() {
  terminated = true;
  if (running) QCoreApplication::exit(0);
}

bool Terminated() {
  return terminated;
}

void DestroyForms() {
  while (!forms.empty()) {
    QPointer<QWidget> form = forms.back();
    forms.pop_back();
    delete form.data();
  }
  terminated = false;
}

}  // namespace trimwell::vcl
