// The program's pictures, built into the executable from art/: the program
// icon, the maker's logo and the key picture.
#pragma once

#include <QIcon>
#include <QImage>

namespace trimwell {

// The program icon in 32 x 32 and 64 x 64: the window icon of every window.
QIcon ProgramIcon();

// The maker's logo, 125 x 75, on black.
QImage MakerLogo();

// The key picture, 32 x 32, a grey key with an upward arrow, stored as JPEG and
// decoded with libjpeg. Throws vcl::JpegError if the built-in file is damaged.
QImage KeyPicture();

}  // namespace trimwell
