#include "forms/artwork.h"

#include "vcl/jpeg_picture.h"

namespace trimwell {

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/art/trimwell.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/art/trimwell-64.png"), QSize(64, 64));
  return icon;
}

QImage MakerLogo() {
  return QImage(QStringLiteral(":/art/logo.bmp"));
}

QImage KeyPicture() {
  return vcl::LoadJpeg(QStringLiteral(":/art/key.jpg"));
}

}  // namespace trimwell
