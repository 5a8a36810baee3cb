// The window layer's part of the folder browsing controls: text height and
// whether the desktop's icon theme gives the pictures.
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QStringList>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "vcl/font_text_height.h"
#include "vcl/shell_icons.h"

namespace trimwell::vcl {
namespace {

TEST(ShellIconsTest, OwnBitmapsUnlessTheIconThemeHasAFolder) {
  // The offscreen platform has no icon theme.
  EXPECT_FALSE(UseShellIcons());
  EXPECT_FALSE(IconThemeHasFolderIcon());

  // A theme with a folder icon passes the rule; the choice made at start
  // stays.
  test::TempDrive themes('T');
  std::filesystem::create_directories(themes.Host("mini/16/places"));
  themes.Write("mini/index.theme",
               "[Icon Theme]\nName=mini\nDirectories=16/places\n\n"
               "[16/places]\nSize=16\nType=Fixed\n");
  QImage folder(16, 16, QImage::Format_ARGB32);
  folder.fill(Qt::yellow);
  ASSERT_TRUE(folder.save(QString::fromStdString(themes.Host("mini/16/places/folder.png"))));
  QStringList savedPaths = QIcon::themeSearchPaths();
  QString savedName = QIcon::themeName();
  QIcon::setThemeSearchPaths({QString::fromStdString(themes.root())});
  QIcon::setThemeName("mini");
  bool withTheme = IconThemeHasFolderIcon();
  bool stays = UseShellIcons();
  QIcon::setThemeName(savedName);
  QIcon::setThemeSearchPaths(savedPaths);
  EXPECT_TRUE(withTheme);
  EXPECT_FALSE(stays);
}

TEST(FontTextHeightTest, FollowsTheFontsSize) {
  QFont small, large;
  small.setPixelSize(6);
  large.setPixelSize(40);
  EXPECT_GT(FontTextHeight(small), 0);
  EXPECT_LT(FontTextHeight(small), 16);  // the controls raise such items to 16
  EXPECT_GT(FontTextHeight(large), 40);
}

}  // namespace
}  // namespace trimwell::vcl
