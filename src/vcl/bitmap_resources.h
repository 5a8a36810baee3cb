// The program's own bitmaps, built into the window layer as ":/bitmaps/NAME.bmp",
// for controls that draw small pictures (the folder browsing controls' drives
// and folders). Each bitmap's bottom-left pixel gives its transparent colour,
// which a control replaces with the colour of what lies behind the picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRgb>

#include <string>

namespace trimwell::vcl {

// The bitmap of that name. Throws std::runtime_error naming the resource when
// there is none (a name with a '/' never names one) or it cannot be decoded.
QImage LoadBitmapResource(const std::string& name);

// The colour that marks a bitmap's transparent pixels: its bottom-left pixel's.
// The bitmap must not be null.
QRgb TransparentKeyColour(const QImage& bitmap);

// A copy of `bitmap` in which every pixel of the transparent colour is the
// opaque `colour`. A null bitmap gives a null pixmap.
QPixmap ReplaceTransparentColour(const QImage& bitmap, const QColor& colour);

// Whether the controls use the newer pictures (the names ending in "95").
bool NewStyleControls();  // always: this platform has no older look to match

}  // namespace trimwell::vcl
