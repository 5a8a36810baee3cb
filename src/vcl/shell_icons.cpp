/*
 * Looks for the theme's folder icon once an application object exists and keeps that first answer;
 * earlier calls get false, which is not kept.
 */
#include "vcl/shell_icons.h"

#include <QGuiApplication>
#include <QIcon>

namespace trimwell::vcl {

bool IconThemeHasFolderIcon() {
  return QGuiApplication::instance() != nullptr && QIcon::hasThemeIcon("folder");
}

bool UseShellIcons() {
  if (QGuiApplication::instance() == nullptr) return false;
  static const bool decided = IconThemeHasFolderIcon();
  return decided;
}

}  // namespace trimwell::vcl
