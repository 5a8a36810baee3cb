/*
 * Builds the picture pairs for folder and drive rows. Both public builders try the icon theme
 * first when shell icons are in use, and turn to a named bitmap when the theme yields a null icon,
 * so a sparse theme does not leave a row without its picture. Either way the pair keeps one order,
 * control colour and then highlight.
 */
#include "controls/control_pictures.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include <initializer_list>
#include <string>

#include "vcl/bitmap_resources.h"
#include "vcl/shell_icons.h"

namespace trimwell::controls {
namespace {

using platform::DriveType;

// With new style controls the name gains a suffix, so NFC_HARD is loaded as NFC_HARD95; each
// bitmap therefore needs a resource under both names.
PicturePair FromBitmap(const std::string& name, const QColor& control, const QColor& highlight) {
  const QImage bitmap = vcl::LoadBitmapResource(vcl::NewStyleControls() ? name + "95" : name);
  return {vcl::ReplaceTransparentColour(bitmap, control),
          vcl::ReplaceTransparentColour(bitmap, highlight)};
}

// The first of `names` that the icon theme has; a null icon when it has none.
QIcon ThemeIcon(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return {};
}

PicturePair FromIcon(const QIcon& icon, const QColor& control, const QColor& highlight) {
  const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  PicturePair pair;
  for (size_t i = 0; i < pair.size(); ++i) {
    QPixmap picture(size, size);
    // A new pixmap's content is undefined until filled, and the icon's transparent parts let this
    // colour show through.
    picture.fill(i == 0 ? control : highlight);
    QPainter painter(&picture);
    icon.paint(&painter, 0, 0, size, size);
    painter.end();
    pair[i] = picture;
  }
  return pair;
}

// Open and Current share one theme icon here, while the bitmaps tell them apart.
QIcon FolderIcon(core::FolderKind kind) {
  if (kind == core::FolderKind::Closed) return ThemeIcon({"folder"});
  return ThemeIcon({"folder-open", "folder"});
}

// Each list ends with the plain hard disk, so the result is null only when the theme lacks that
// too.
QIcon DriveIcon(DriveType type) {
  switch (type) {
    case DriveType::Removable:
      return ThemeIcon({"drive-removable-media", "media-removable", "drive-harddisk"});
    case DriveType::Remote:
      return ThemeIcon({"folder-remote", "network-server", "drive-harddisk"});
    case DriveType::CdRom:
      return ThemeIcon({"drive-optical", "media-optical", "drive-harddisk"});
    case DriveType::RamDisk:
      return ThemeIcon({"media-memory", "drive-harddisk"});
    default:
      return ThemeIcon({"drive-harddisk"});
  }
}

const char* DriveBitmapName(DriveType type) {
  switch (type) {
    case DriveType::Removable:
      return "NFC_FLOPPY";
    case DriveType::Remote:
      return "NFC_NETWORK";
    case DriveType::CdRom:
      return "NFC_CDROM";
    case DriveType::RamDisk:
      return "NFC_RAM";
    default:  // fixed, not determined, no root folder
      return "NFC_HARD";
  }
}

}  // namespace

PicturePair FolderPicture(core::FolderKind kind, const QColor& control, const QColor& highlight) {
  if (vcl::UseShellIcons()) {
    QIcon icon = FolderIcon(kind);
    if (!icon.isNull()) return FromIcon(icon, control, highlight);
  }
  // Indexed by the numeric value of FolderKind, so the order must follow that enum, and a kind
  // added there needs a name here.
  static const char* const kNames[] = {"NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"};
  return FromBitmap(kNames[static_cast<int>(kind)], control, highlight);
}

PicturePair DrivePicture(DriveType type, const QColor& control, const QColor& highlight) {
  if (vcl::UseShellIcons()) {
    QIcon icon = DriveIcon(type);
    if (!icon.isNull()) return FromIcon(icon, control, highlight);
  }
  return FromBitmap(DriveBitmapName(type), control, highlight);
}

}  // namespace trimwell::controls
