/*
 * Measures a font's text height from its metrics, without the leading between lines.
 */
#include "vcl/font_text_height.h"

#include <QFontMetrics>

namespace trimwell::vcl {

int FontTextHeight(const QFont& font) {
  return QFontMetrics(font).height();
}

}  // namespace trimwell::vcl
