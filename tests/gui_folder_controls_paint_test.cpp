// The folder browsing controls as Qt paints them, laid out as in a dialog: a
// drive selector linked to a directory list on T:\site, grabbed whole, with a
// few pixels read back: the list's rows on their colours with their folder
// pictures at their indents, and the closed selector's drive picture and
// text; enabled and disabled. With TRIMWELL_SCREENSHOT_DIR set, the grabbed
// picture is also saved there as folder-controls.png and, on a real X
// screen, the screen with the selector dropped down as
// folder-controls-open.png.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "controls/NewFCtrl.h"
#include "core/folder_paths.h"
#include "folder_controls_fixture.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "support/event_loop.h"
#include "vcl/shell_icons.h"

namespace trimwell::test {
namespace {

// Where the test's pictures go; empty when they are not wanted.
QString ScreenshotDir() {
  const char* dir = std::getenv("TRIMWELL_SCREENSHOT_DIR");
  return dir && *dir ? QString::fromLocal8Bit(dir) : QString();
}

QImage Rgb32(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

std::string Name(QRgb colour) {
  return QColor(colour).name().toStdString();
}

// Whether `image` shows `picture` whole with its top-left corner at `at`,
// and the picture was built on `background`, the colour it is drawn on: the
// bottom-left pixel of the program's bitmaps is a transparent one.
::testing::AssertionResult ShowsPictureAt(const QImage& image, const QPixmap& picture, QPoint at,
                                          const QColor& background) {
  if (picture.isNull()) return ::testing::AssertionFailure() << "no picture was built";
  const QImage expected = Rgb32(picture);
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const QPoint p = at + QPoint(x, y);
      if (image.pixel(p) != expected.pixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << p.x() << ", " << p.y() << ") is " << Name(image.pixel(p))
               << ", the picture's (" << x << ", " << y << ") " << Name(expected.pixel(x, y));
    }
  const QRgb corner = expected.pixel(0, expected.height() - 1);
  if (!vcl::UseShellIcons() && corner != background.rgb())
    return ::testing::AssertionFailure() << "the picture stands on " << Name(corner)
                                         << ", drawn on " << background.name().toStdString();
  return ::testing::AssertionSuccess();
}

// Drops the selector down and saves the screen around the dialog and its
// drop-down: once the screen shows the drop-down as it paints itself, or
// after a few seconds at most.
void SaveOpenSelector(QComboBox& box, QWidget& dialog, const QString& file) {
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  box.showPopup();
  QWidget* popup = box.view()->window();
  QScreen* screen = dialog.screen();
  const auto screenAt = [screen](const QRect& area) {
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  };
  RunUntil([&] {
    return popup->isVisible() && Rgb32(popup->grab()) == Rgb32(screenAt(popup->frameGeometry()));
  });
  const QRect area = dialog.frameGeometry().united(popup->frameGeometry()).adjusted(-4, -4, 4, 4);
  EXPECT_TRUE(screenAt(area).save(file));
  box.hidePopup();
}

class FolderControlsPaintTest : public FolderControlsTest {
 protected:
  void SetUp() override {
    FolderControlsTest::SetUp();
    // Only C: and T:, so the drop-down is the same on every machine.
    for (const platform::Drive& d : platform::AllDrives())
      if (d.letter != 'C') platform::UnmapDrive(d.letter);
    platform::MapDrive('T', drive.root(), platform::DriveType::Fixed, "Web Disk");
    ASSERT_TRUE(platform::SetCurrentDirectory("T:\\site"));
    dialog.setWindowTitle("Folder controls");
    dialog.resize(281, 227);
    box = new TNewDriveComboBox(&dialog);
    box->setGeometry(8, 8, 265, 22);
    list = new TNewDirectoryListBox(&dialog);
    list->setGeometry(8, 34, 265, 185);
    box->SetDirList(list);
    dialog.show();
    // On a real screen the window manager places and activates the dialog.
    RunUntil([this] { return dialog.isActiveWindow(); });
  }

  void TearDown() override {
    FolderControlsTest::TearDown();
    platform::ResetDriveTable();
  }

  // Where a picture drawn in `rect` of `widget`, `indent` pixels in from its
  // left edge and centred in its height, has its top-left corner in the dialog.
  QPoint PictureCorner(const QWidget* widget, const QRect& rect, int indent,
                       const QPixmap& picture) const {
    return widget->mapTo(
        &dialog, QPoint(rect.left() + indent, rect.top() + (rect.height() - picture.height()) / 2));
  }

  // Each row on its colour, its picture at its indent: the path rows step in
  // by 4 pixels a level, the subfolders stand one level below T:\site.
  void ExpectRows(const QImage& image) {
    const struct {
      int row;
      TNewFolderKind kind;
      int indent;
      bool selected;
    } rows[] = {
        {0, fkOpen, 4, false},
        {1, fkCurrent, 8, true},
        {2, fkClosed, core::FolderDepth("T:\\site") * 4 + 4, false},
        {5, fkClosed, 12, false},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE("row " + std::to_string(r.row));
      ASSERT_EQ(static_cast<TNewFolderKind>(list->Object(r.row)), r.kind);
      const QRect rect = list->visualRect(list->model()->index(r.row, 0));
      const QColor background = r.selected ? list->HighlightColor() : list->Color();
      const QPoint nearRightEnd = list->viewport()->mapTo(&dialog, rect.topRight() + QPoint(-2, 2));
      EXPECT_EQ(Name(image.pixel(nearRightEnd)), background.name().toStdString());
      const QPixmap& picture = list->FolderPictures[static_cast<size_t>(r.kind)][r.selected];
      EXPECT_TRUE(ShowsPictureAt(
          image, picture, PictureCorner(list->viewport(), rect, r.indent, picture), background));
    }
  }

  // The closed selector: its edit field on the control's colour, highlighted
  // while the box has the focus, the drive's picture 4 pixels in and the
  // entry's text after it.
  void ExpectClosedSelector(const QImage& image) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    const bool selected = box->hasFocus();
    const QColor background = selected ? box->HighlightColor() : box->Color();
    const QPoint fieldEnd = box->mapTo(&dialog, field.topRight() + QPoint(-1, 1));
    EXPECT_EQ(Name(image.pixel(fieldEnd)), background.name().toStdString());
    const QPixmap& picture = box->DrivePictures['t' - 'a'][selected];
    const QPoint corner = PictureCorner(box, field, 4, picture);
    EXPECT_TRUE(ShowsPictureAt(image, picture, corner, background));
    int textPixels = 0;
    for (int x = corner.x() + picture.width() + 4; x < fieldEnd.x(); ++x)
      for (int y = corner.y(); y < corner.y() + picture.height(); ++y)
        if (image.pixel(x, y) != background.rgb()) ++textPixels;
    EXPECT_GT(textPixels, 20) << "no text right of the drive picture";
  }

  QWidget dialog;
  TNewDriveComboBox* box = nullptr;  // owned by the dialog
  TNewDirectoryListBox* list = nullptr;
};

TEST_F(FolderControlsPaintTest, RowsAndTheClosedSelectorShowTheirPicturesOnTheirColours) {
  ASSERT_EQ(list->Count(), 6);  // T:\, site, a, Docs, docs, linked
  ASSERT_EQ(list->ItemIndex(), 1);
  ASSERT_EQ(box->Item(box->ItemIndex()), "t: web disk");
  const QString dir = ScreenshotDir();
  // Disabled, the controls draw on the disabled colours: their pictures too.
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    dialog.setEnabled(enabled);
    const QImage image = Rgb32(dialog.grab());
    if (enabled && !dir.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(dir));
      EXPECT_TRUE(image.save(dir + "/folder-controls.png"));
    }
    ExpectRows(image);
    ExpectClosedSelector(image);
  }

  // Only a real screen shows a drop-down as a window of its own.
  if (!dir.isEmpty() && QGuiApplication::platformName() == "xcb") {
    dialog.setEnabled(true);
    SaveOpenSelector(*box, dialog, dir + "/folder-controls-open.png");
  }
}

}  // namespace
}  // namespace trimwell::test
