// The 14 x 14 glyphs of the main window's add and delete buttons, drawn pixel
// by pixel: an olive background (the transparent colour) and a blue stroke
// with a black outline, each bar 3 pixels thick.
#pragma once

#include <QImage>

namespace trimwell {

QImage PlusGlyph();
QImage MinusGlyph();

}  // namespace trimwell
