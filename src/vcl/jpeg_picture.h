// JPEG pictures, decoded with libjpeg into a QImage (Qt's own image readers are
// not involved).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace trimwell::vcl {

// A picture that could not be decoded; what() tells why.
class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a whole JPEG file held in memory into an RGB image. Throws JpegError
// for anything but a sound picture: not a JPEG, cut short, corrupt, or too
// large to hold.
QImage DecodeJpeg(const QByteArray& bytes);

// Reads the file (a host path or a ":/" resource) and decodes it. Throws
// JpegError naming the file when it cannot be read or decoded.
QImage LoadJpeg(const QString& path);

}  // namespace trimwell::vcl
