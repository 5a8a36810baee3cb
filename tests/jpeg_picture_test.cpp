// JPEG pictures decoded with libjpeg: the key picture, and damaged data that
// must end in a clear error.
#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "forms/artwork.h"
#include "vcl/jpeg_picture.h"

namespace trimwell::test {
namespace {

// Tests the JPEG loader on a sound picture and on bad input. The sound one is checked by its size,
// by a few sampled colours and against the picture that KeyPicture() returns. Bad input must raise
// a JpegError whose text tells the cause or names the file.
const QString kKeyFile = QStringLiteral(TRIMWELL_ART_DIR "/key.jpg");

QByteArray KeyBytes() {
  QFile file(kKeyFile);
  // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Close to the drawn colour: JPEG keeps colours to a few levels.
void ExpectNear(QRgb pixel, QColor drawn, const char* what) {
  // Per channel, either way: a drawn 40 accepts 24 to 56.
  const int tolerance = 16;
  EXPECT_NEAR(qRed(pixel), drawn.red(), tolerance) << what;
  EXPECT_NEAR(qGreen(pixel), drawn.green(), tolerance) << what;
  EXPECT_NEAR(qBlue(pixel), drawn.blue(), tolerance) << what;
}

TEST(JpegPictureTest, DecodesTheKeyPicture) {
  const QImage key = vcl::LoadJpeg(kKeyFile);
  // Stops the test on a wrong size, since the pixels read below must lie inside the picture.
  ASSERT_EQ(key.size(), QSize(32, 32));
  ExpectNear(key.pixel(15, 16), QColor(40, 40, 44), "the arrow's shaft");
  ExpectNear(key.pixel(8, 20), QColor(214, 214, 218), "the key's face");
  ExpectNear(key.pixel(22, 8), QColor(214, 214, 218), "the key's face");
  ExpectNear(key.pixel(15, 29), QColor(112, 112, 118), "the key's lower skirt");

  // The copy built into the program is the same picture.
  EXPECT_EQ(KeyPicture().convertToFormat(key.format()), key);
}

TEST(JpegPictureTest, DamagedDataGivesAClearError) {
  const QByteArray key = KeyBytes();
  struct Case {
    const char* name;
    QByteArray bytes;
    std::string says;
  };
  // Each case pairs its bytes with a fragment of the expected message; both cuts are taken from
  // the real key picture, so their beginnings are sound.
  const std::vector<Case> cases = {
      {"empty", QByteArray(), "empty"},
      {"not a picture", QByteArray("<html><body>hello</body></html>"), "Not a JPEG file"},
      {"the header cut short", key.left(40), "Premature end"},
      {"the picture cut short", key.left(key.size() * 2 / 3), "Premature end"},
      {"only the start marker", QByteArray("\xFF\xD8", 2), "Premature end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      vcl::DecodeJpeg(c.bytes);
      // Reached only when the decoder accepts the damaged bytes.
      ADD_FAILURE() << "decoded";
    } catch (const vcl::JpegError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(JpegPictureTest, AMissingFileIsNamedInTheError) {
  try {
    vcl::LoadJpeg(QStringLiteral(TRIMWELL_ART_DIR "/no-such-picture.jpg"));
    ADD_FAILURE() << "loaded";
  } catch (const vcl::JpegError& e) {
    // Only the file's name is looked for, so the rest of the message may change freely.
    EXPECT_NE(std::string(e.what()).find("no-such-picture.jpg"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace trimwell::test
