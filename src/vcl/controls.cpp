#include "vcl/controls.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>

#include "vcl/bitmap_resources.h"

namespace trimwell::vcl {

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(QString::fromLocal8Bit(caption.data(), static_cast<qsizetype>(caption.size())));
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
  setToolButtonStyle(text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

void ProgressBar::SetMax(int max) {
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
  if (!isVisible() || now - lastPaint_ < kVisibleStep) {
    update();
    return;
  }
  lastPaint_ = now;
  repaint();
}

}  // namespace trimwell::vcl
