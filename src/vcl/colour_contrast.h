// How well one colour reads on another: the contrast ratio of two colours
// (1:1 to 21:1, from their relative luminance, as screen-reading guidelines
// measure it), and a colour moved just far enough towards black or white to
// reach a given ratio on a background.
#pragma once

#include <QColor>

namespace trimwell::vcl {

double ContrastRatio(const QColor& a, const QColor& b);

// `colour` itself when it reaches `least` on `background`; otherwise the
// nearest blend of it with black or white (whichever stands further from the
// background) that does, so a dark desktop gets a lighter shade of the same
// colour rather than another one.
QColor ReadableOn(const QColor& colour, const QColor& background, double least);

}  // namespace trimwell::vcl
