// The window layer's own bitmaps: every one the folder browsing controls use
// is built in with its size, and its transparent colour can be replaced.
#include <QColor>
#include <QImage>
#include <QPixmap>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "vcl/bitmap_resources.h"

namespace trimwell::vcl {
namespace {

struct Bitmap {
  const char* name;
  int width, height;
};

const Bitmap kBitmaps[] = {
    {"NFC_CLOSEDFOLDER", 16, 15},    {"NFC_OPENFOLDER", 16, 15},
    {"NFC_CURRENTFOLDER", 16, 15},   {"NFC_HARD", 16, 11},
    {"NFC_FLOPPY", 16, 11},          {"NFC_NETWORK", 16, 11},
    {"NFC_CDROM", 16, 11},           {"NFC_RAM", 16, 11},
    {"NFC_CLOSEDFOLDER95", 16, 14},  {"NFC_OPENFOLDER95", 16, 14},
    {"NFC_CURRENTFOLDER95", 16, 14}, {"NFC_HARD95", 16, 14},
    {"NFC_FLOPPY95", 16, 14},        {"NFC_NETWORK95", 16, 15},
    {"NFC_CDROM95", 16, 15},         {"NFC_RAM95", 16, 14},
};

TEST(BitmapResourcesTest, EveryBitmapLoadsWithItsSize) {
  for (const Bitmap& b : kBitmaps) {
    SCOPED_TRACE(b.name);
    QImage bitmap = LoadBitmapResource(b.name);
    EXPECT_EQ(bitmap.size(), QSize(b.width, b.height));
  }
}

// Every pixel of the bottom-left pixel's colour takes the given colour, opaque;
// every other pixel keeps its own. Each picture has both kinds.
TEST(BitmapResourcesTest, TheTransparentColourIsReplaced) {
  const QColor control(240, 240, 240), highlight(0, 120, 215);
  for (const Bitmap& b : kBitmaps) {
    QImage bitmap = LoadBitmapResource(b.name);
    const QRgb key = bitmap.pixel(0, bitmap.height() - 1);
    for (const QColor& colour : {control, highlight}) {
      SCOPED_TRACE(std::string(b.name) + " on " + colour.name().toStdString());
      QImage shown = ReplaceTransparentColour(bitmap, colour).toImage();
      ASSERT_EQ(shown.size(), bitmap.size());
      int replaced = 0, kept = 0;
      for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
          const bool background = bitmap.pixel(x, y) == key;
          ASSERT_EQ(shown.pixel(x, y), background ? colour.rgb() : bitmap.pixel(x, y))
              << "at " << x << "," << y;
          ++(background ? replaced : kept);
        }
      }
      EXPECT_GT(replaced, 1);
      EXPECT_GT(kept, 0);
    }
  }
}

TEST(BitmapResourcesTest, AnUnknownNameThrowsNamingIt) {
  // "../art/logo" would reach the program's logo, which is not one of the bitmaps.
  for (const std::string name : {"NFC_NOSUCH", "nfc_hard", "NFC_HARD.bmp", "../art/logo", ""}) {
    SCOPED_TRACE(name);
    try {
      LoadBitmapResource(name);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace trimwell::vcl
