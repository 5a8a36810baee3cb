#include "vcl/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "vcl/application.h"
#include "vcl/trace.h"

namespace trimwell::vcl {
namespace {

BoxAnswerer& answerer() {
  static BoxAnswerer a;
  return a;
}

QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Question:
      return QMessageBox::Question;
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void SetBoxAnswerer(BoxAnswerer a) {
  answerer() = std::move(a);
}

QString ScreenText(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return QString::fromLocal8Bit(lines.data(), static_cast<qsizetype>(lines.size()));
}

BoxResult MessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                     BoxButtons buttons) {
  Trace("MessageBox", title + ": " + text);
  if (answerer()) return answerer()(BoxRequest{text, title, icon, buttons});

  QMessageBox box(ActiveOwner());
  box.setWindowTitle(QString::fromLocal8Bit(title.c_str()));
  box.setTextFormat(Qt::PlainText);
  box.setText(ScreenText(text));
  box.setIcon(ToQt(icon));
  if (buttons == BoxButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  int chosen = box.exec();
  if (buttons == BoxButtons::Ok) return BoxResult::Ok;
  return chosen == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
}

}  // namespace trimwell::vcl
