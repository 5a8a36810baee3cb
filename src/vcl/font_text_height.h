// The height of a font's text on the screen, from which the folder browsing
// controls size their items (never below 16 pixels, their own rule).
#pragma once

#include <QFont>

namespace trimwell::vcl {

// Ascent plus descent of the font on the screen, in pixels.
int FontTextHeight(const QFont& font);

}  // namespace trimwell::vcl
