/*
 * Adapts Qt widgets to callers that work with byte strings, plain images and callbacks. Captions
 * and edit text pass through one locale decoder on their way to the screen, and pictures have
 * their key colour cleared before they become icons. Qt's change signals are forwarded to optional
 * callbacks, and progress values are clamped, then painted at once or queued.
 */
#include "vcl/controls.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <utility>

#include "vcl/bitmap_resources.h"

namespace trimwell::vcl {
namespace {

// Bytes in the locale's encoding as text.
QString LocalText(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(LocalText(caption));
}

Panel::Panel(QWidget* parent) : Label(parent) {
  setAlignment(Qt::AlignCenter);
}

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QImage TransparentGlyph(const QImage& glyph) {
  QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return image;
  // Read before the loop clears any pixel; an empty image has returned by now.
  const QRgb key = TransparentKeyColour(image);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == key) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  return image;
}

void SpeedButton::SetGlyph(const QImage& glyph) {
  QImage image = TransparentGlyph(glyph);
  setIcon(QIcon(QPixmap::fromImage(image)));
  setIconSize(image.size());
  // The text is read now: a caption set after an icon-only choice stays hidden until the next
  // SetGlyph.
  setToolButtonStyle(text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::SetGlyph(std::function<QImage(const QColor& face)> draw) {
  drawGlyph_ = std::move(draw);
  SetGlyph(drawGlyph_(palette().color(QPalette::Button)));
}

void SpeedButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  // The base class has handled the event first; an empty drawGlyph_ means a fixed picture.
  if (event->type() == QEvent::PaletteChange && drawGlyph_)
    SetGlyph(drawGlyph_(palette().color(QPalette::Button)));
}

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {}

void BitBtn::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(LocalText(caption));
}

void BitBtn::SetGlyph(const QImage& strip) {
  QImage image = TransparentGlyph(strip);
  const int side = image.height();
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, side, side)), QIcon::Normal);
  // A 32x16 strip gives side 16 and a second frame at x = 16; with a 16x16 one, Qt derives the
  // disabled look from the first.
  if (image.width() >= 2 * side)
    icon.addPixmap(QPixmap::fromImage(image.copy(side, 0, side, side)), QIcon::Disabled);
  setIcon(icon);
  setIconSize(QSize(side, side));
}

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange();
  });
}

std::string Edit::Text() const {
  return text().toLocal8Bit().toStdString();
}

void Edit::SetText(const std::string& text) {
  const QString value = LocalText(text);
  // Setting equal text would still move the cursor and drop the selection and undo history.
  if (value != this->text()) setText(value);
}

bool Edit::Holds(const std::string& text) {
  const QString value = LocalText(text);
  // Undecodable bytes become replacement characters, which do not encode back to the same bytes.
  return value.toLocal8Bit().toStdString() == text;
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, [this] {
    if (OnClick) OnClick();
  });
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void ProgressBar::SetMax(int max) {
  // Read before setRange, which resets a value outside the new range: position 80 with a new
  // maximum of 50 ends at 50.
  int position = value();
  setRange(minimum(), std::max(max, minimum()));
  setValue(std::clamp(position, minimum(), maximum()));
  PaintIfDue();
}

void ProgressBar::SetPosition(int position) {
  setValue(std::clamp(position, minimum(), maximum()));
  PaintIfDue();
}

void ProgressBar::PaintIfDue() {
  constexpr auto kVisibleStep = std::chrono::milliseconds(30);
  auto now = std::chrono::steady_clock::now();
  // After a paint at 0 ms, a step at 10 ms is only queued and one at 35 ms paints at once. Queued
  // paints leave lastPaint_ alone, so they never delay the next immediate one.
  if (!isVisible() || now - lastPaint_ < kVisibleStep) {
    update();
    return;
  }
  lastPaint_ = now;
  repaint();
}

}  // namespace trimwell::vcl
