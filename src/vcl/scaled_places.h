// Places of controls, told to assistive tools in the screen's pixels on a
// scaled screen.
//
// Qt's AT-SPI bridge answers a tool's question for a control's place (its
// extents, position and size, the control at a point) with the control's
// rectangle in Qt's device-independent pixels. On an X screen scaled by Qt
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) those are not the screen's
// pixels, in which the tools work: a magnifier following the focus, or a
// screen reader's mouse review, would look in the wrong place. The bridge
// scales nothing on the way, and the rectangles of Qt's own controls are not
// the program's to change; so the program stands in front of the bridge on
// the accessibility bus, answers those questions itself in screen pixels and
// hands every other message on to the bridge.
#pragma once

namespace trimwell::vcl {

// Stands in front of the bridge once it is on the bus, and again whenever
// accessibility is turned on; does nothing on a screen that is not scaled
// or on a platform other than X.
void TellScaledPlaces();

}  // namespace trimwell::vcl
