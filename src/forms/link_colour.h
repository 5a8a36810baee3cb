// The colour of the About box's links on the box's background: pure blue at
// rest and pure red while the pointer is on a link, as the box was drawn, or
// a lighter shade of them where the desktop's background is too dark for
// those to read.
#pragma once

#include <QColor>

namespace trimwell {

QColor LinkColour(bool highlighted, const QColor& background);

}  // namespace trimwell
