/*
 * Loads the built-in bitmaps and paints their key colour over with an opaque one. Loading reports
 * failure by throwing, while recolouring hands a null image on as a null pixmap.
 */
#include "vcl/bitmap_resources.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace trimwell::vcl {

QImage LoadBitmapResource(const std::string& name) {
  // A '/' would reach past the bitmaps into the program's other resources.
  const QString path = QString::fromStdString(":/bitmaps/" + name + ".bmp");
  if (name.find('/') != std::string::npos || !QFile::exists(path))
    throw std::runtime_error("No bitmap resource named \"" + name + "\"");
  QImage bitmap(path, "BMP");
  if (bitmap.isNull())
    throw std::runtime_error("The bitmap resource \"" + name + "\" cannot be decoded");
  return bitmap;
}

QRgb TransparentKeyColour(const QImage& bitmap) {
  return bitmap.pixel(0, bitmap.height() - 1);
}

QPixmap ReplaceTransparentColour(const QImage& bitmap, const QColor& colour) {
  // In this format setPixel takes a colour; in a palette image it would take an index.
  QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // Read before the loop, which overwrites the corner pixel that holds the key.
  const QRgb key = TransparentKeyColour(image);
  const QRgb replacement = colour.rgb();  // opaque
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == key) image.setPixel(x, y, replacement);
  return QPixmap::fromImage(image);
}

bool NewStyleControls() {
  return true;
}

}  // namespace trimwell::vcl
