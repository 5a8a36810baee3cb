#include "forms/artwork.h"

#include "vcl/jpeg_picture.h"

namespace trimwell {

QIcon ProgramIcon() {
  QIcon icon;
  // The small sizes are drawings of their own, for title bars and panels.
  icon.addFile(QStringLiteral(":/art/trimwell-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/art/trimwell-24.png"), QSize(24, 24));
  icon.addFile(QStringLiteral(":/art/trimwell.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/art/trimwell-48.png"), QSize(48, 48));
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
