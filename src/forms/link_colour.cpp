#include "forms/link_colour.h"

#include "vcl/colour_contrast.h"

namespace trimwell {
namespace {

constexpr double kLeastContrast = 4.5;
// Pure red reads at 3.5:1 on the light face the box was drawn for; there it
// stays as drawn (underlined, it is still told apart from the text around
// it), held to at least this ratio on other light backgrounds.
constexpr double kLeastHighlightOnLight = 3.0;

}  // namespace

QColor LinkColour(bool highlighted, const QColor& background) {
  if (!highlighted) return vcl::ReadableOn(QColor(0, 0, 255), background, kLeastContrast);
  const bool light =
      vcl::ContrastRatio(Qt::black, background) >= vcl::ContrastRatio(Qt::white, background);
  return vcl::ReadableOn(QColor(255, 0, 0), background,
                         light ? kLeastHighlightOnLight : kLeastContrast);
}

}  // namespace trimwell
