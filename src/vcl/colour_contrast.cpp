/*
 * Measures the contrast of two colours from their luminance, and shifts a colour towards white or
 * black until it can be read on a background.
 */
#include "vcl/colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace trimwell::vcl {
namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Blend(const QColor& from, const QColor& to, double share) {
  auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so the order of arguments does not matter; white and black
  // give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double least) {
  const QColor rgb = colour.toRgb();
  if (ContrastRatio(rgb, background) >= least) return rgb;
  const QColor end = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background)
                         ? QColor(Qt::white)
                         : QColor(Qt::black);
  // The blend's ratio grows with its share of the end colour: the least
  // share in steps of 1/255 that reaches `least` (or the end colour itself).
  for (int step = 1; step < 255; ++step) {
    // Step 51 is a share of 0.2: a channel of 100 moves towards 255 to 131.
    const QColor blend = Blend(rgb, end, step / 255.0);
    if (ContrastRatio(blend, background) >= least) return blend;
  }
  // Also the answer when even this colour stays below `least`.
  return end;
}

}  // namespace trimwell::vcl
