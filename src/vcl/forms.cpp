#include "vcl/forms.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWidget>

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

void CentreOnScreen(QWidget* form) {
  if (QScreen* s = form->screen())
    form->move(s->availableGeometry().center() - form->frameGeometry().center() + form->pos());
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
