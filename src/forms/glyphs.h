// The 14 x 14 glyphs of the main window's add and delete buttons, drawn pixel
// by pixel: an olive background (the transparent colour) and a blue stroke
// with a black outline, each bar 3 pixels thick. On a button face too dark
// for a black outline to read (a dark or high-contrast desktop) the outline
// is white, so the sign keeps its shape; the blue stroke stays.
#pragma once

#include <QColor>
#include <QImage>

namespace trimwell {

QImage PlusGlyph(const QColor& face = Qt::white);
QImage MinusGlyph(const QColor& face = Qt::white);

}  // namespace trimwell
