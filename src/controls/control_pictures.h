// The pictures of the folder browsing controls, each built twice: on the
// control's colour, for a row that is not selected, and on the highlight
// colour, for the selected one, so drawing a row only copies a picture.
// They come from the desktop's icon theme when the program uses it
// (vcl/shell_icons.h), else from the program's own bitmaps, whose
// bottom-left pixel gives the colour that the background shows through.
#pragma once

#include <QColor>
#include <QPixmap>

#include <array>

#include "core/folder_tree.h"
#include "platform/drives/mount_table.h"

namespace trimwell::controls {

// [0] on the control's colour, [1] on the highlight colour; null pictures
// when none was built.
using PicturePair = std::array<QPixmap, 2>;

PicturePair FolderPicture(core::FolderKind kind, const QColor& control, const QColor& highlight);
PicturePair DrivePicture(platform::DriveType type, const QColor& control, const QColor& highlight);

}  // namespace trimwell::controls
