#include "vcl/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

#include "vcl/application.h"
#include "vcl/modal_guard.h"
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

// Makes the box at least `width` wide. The box sizes itself to its layout
// when it is shown, so the width goes into the layout: a row of its own that
// holds nothing but that width.
void SetLeastWidth(QMessageBox& box, int width) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  if (QScreen* screen = box.screen()) width = std::min(width, screen->availableGeometry().width());
  QMargins margins = grid->contentsMargins();
  int inner = width - margins.left() - margins.right();
  if (inner <= 0) return;
  grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(),
                0, 1, grid->columnCount());
}

}  // namespace

int TitleFitWidth(const QString& title) {
  // The font Qt itself measures a box's title in: the desktop's title bar
  // font where the platform names one, else the general font.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  QFontMetrics metrics(font);
  // A title bar is about the font's height and a few pixels more; its icon
  // and each of its three buttons is about as wide as the bar is high.
  const int bar = metrics.height() + 8;
  const int padding = 2 * metrics.averageCharWidth();
  return metrics.horizontalAdvance(title) + 2 * padding + 4 * bar;
}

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
  SetLeastWidth(box, TitleFitWidth(box.windowTitle()));
  KeepModalDialogInFront(&box);
  int chosen = box.exec();
  if (buttons == BoxButtons::Ok) return BoxResult::Ok;
  return chosen == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
}

}  // namespace trimwell::vcl
