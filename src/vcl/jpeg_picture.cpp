#include "vcl/jpeg_picture.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace trimwell::vcl {
namespace {

// libjpeg ends the program on an error unless told otherwise: this error
// manager jumps back to the decoder with the message instead. Warnings (as
// for data cut short, which libjpeg would pad with grey) count as errors too.
struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  if (level < 0) Fail(info);  // a warning: the data is damaged
}

// Decodes into `out` (outside this frame, so the jump skips no destructor).
// Returns false with `message` filled on failure.
bool Decode(const QByteArray& bytes, QImage* out, char* message, size_t messageSize) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = Fail;
  errors.standard.emit_message = OnMessage;
  errors.message[0] = '\0';
  if (setjmp(errors.jump)) {
    std::snprintf(message, messageSize, "%s", errors.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    std::snprintf(message, messageSize, "unexpected number of colour components (%d)",
                  info.output_components);
    jpeg_destroy_decompress(&info);
    return false;
  }
  *out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                QImage::Format_RGB888);
  if (out->isNull()) {
    std::snprintf(message, messageSize, "picture of %u x %u pixels is too large", info.output_width,
                  info.output_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes) {
  if (bytes.isEmpty()) throw JpegError("Not a JPEG picture: the data is empty");
  QImage image;
  char message[JMSG_LENGTH_MAX + 64];
  if (!Decode(bytes, &image, message, sizeof message))
    throw JpegError(std::string("Not a sound JPEG picture: ") + message);
  return image;
}

QImage LoadJpeg(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw JpegError("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  try {
    return DecodeJpeg(file.readAll());
  } catch (const JpegError& e) {
    throw JpegError(path.toStdString() + ": " + e.what());
  }
}

}  // namespace trimwell::vcl
