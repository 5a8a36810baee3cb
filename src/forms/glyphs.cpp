#include "forms/glyphs.h"

#include "vcl/colour_contrast.h"

namespace trimwell {
namespace {

constexpr int kSize = 14;
const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
constexpr double kLeastContrast = 4.5;

QRgb Outline(const QColor& face) {
  return vcl::ContrastRatio(QColor(kBlack), face) >= kLeastContrast ? kBlack : kWhite;
}

void Fill(QImage& image, int left, int top, int right, int bottom, QRgb colour) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) image.setPixel(x, y, colour);
}

QImage Background() {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(kOlive);
  return image;
}

// The outlines of all bars go down first, so where two bars cross the blue
// strokes run through and only the outer edges stay black.
QImage Draw(bool vertical, const QColor& face) {
  QImage image = Background();
  const QRgb outline = Outline(face);
  Fill(image, 2, 5, 10, 7, outline);
  if (vertical) Fill(image, 5, 2, 7, 10, outline);
  Fill(image, 3, 6, 9, 6, kBlue);
  if (vertical) Fill(image, 6, 3, 6, 9, kBlue);
  return image;
}

}  // namespace

QImage PlusGlyph(const QColor& face) {
  return Draw(true, face);
}
QImage MinusGlyph(const QColor& face) {
  return Draw(false, face);
}

}  // namespace trimwell
