// The directory list: the tree it shows of a folder, on a drive and on a
// share; its moves, each raising OnChange once and leaving the process's
// current folder on Directory; double click and Enter; the case names are
// shown in; its pictures; and the links to a label and a selector.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "controls/NewFCtrl.h"
#include "folder_controls_fixture.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "vcl/controls.h"

namespace trimwell::test {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::pair<std::string, TNewFolderKind>>;

Rows RowsOf(const TNewDirectoryListBox& list) {
  Rows rows;
  for (int i = 0; i < list.Count(); ++i)
    rows.emplace_back(list.Item(i), static_cast<TNewFolderKind>(list.Object(i)));
  return rows;
}

// The leftmost column of `picture` that is not the colour behind it.
int FirstDrawnColumn(const QImage& picture, QRgb behind) {
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) != behind) return x;
  return -1;
}

// How far in from the row's left edge the row's picture is drawn.
int PictureIndent(TNewDirectoryListBox& list, int row) {
  QImage image(300, 20, QImage::Format_RGB32);
  const QRgb behind = list.Color().rgb();
  image.fill(behind);
  QPainter painter(&image);
  painter.setBackground(list.Color());
  list.DrawItem(painter, row, QRect(0, 0, 300, 20), false);
  painter.end();
  const auto kind = static_cast<size_t>(list.Object(row));
  const QImage picture = list.FolderPictures[kind][0].toImage();
  return FirstDrawnColumn(image, behind) - FirstDrawnColumn(picture, behind);
}

void DoubleClick(TNewDirectoryListBox& list, int row) {
  const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
  QWidget* target = list.viewport();
  const QPointF global = target->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

void PressEnter(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(target, &press);
}

class DirectoryListTest : public FolderControlsTest {
 protected:
  // A list made while the process's current folder is `folder`, its window made.
  std::unique_ptr<TNewDirectoryListBox> ListAt(const std::string& folder) {
    EXPECT_TRUE(platform::SetCurrentDirectory(folder)) << folder;
    auto list = std::make_unique<TNewDirectoryListBox>();
    list->OnChange = [this] { ++changes; };
    list->HandleNeeded();
    return list;
  }

  int changes = 0;
};

TEST_F(DirectoryListTest, ShowsTheRootTheWayDownTheFolderAndItsSubfolders) {
  fs::create_directories(drive.Host("share/a/b"));
  platform::MapShare("srv", "web", drive.Host("share"));
  const struct {
    std::string folder;
    Rows rows;
    int selected;
  } cases[] = {
      {"T:\\", {{"T:\\", fkCurrent}, {"share", fkClosed}, {"site", fkClosed}}, 0},
      // Hidden folders and files are left out; a linked folder is a folder.
      {"T:\\site",
       {{"T:\\", fkOpen},
        {"site", fkCurrent},
        {"a", fkClosed},
        {"Docs", fkClosed},
        {"docs", fkClosed},
        {"linked", fkClosed}},
       1},
      {"T:\\site\\a\\b", {{"T:\\", fkOpen}, {"site", fkOpen}, {"a", fkOpen}, {"b", fkCurrent}}, 3},
      {"\\\\srv\\web\\", {{"\\\\srv\\web\\", fkCurrent}, {"a", fkClosed}}, 0},
      {"\\\\srv\\web\\a", {{"\\\\srv\\web\\", fkOpen}, {"a", fkCurrent}, {"b", fkClosed}}, 1},
  };
  for (const auto& c : cases) {
    auto list = ListAt(c.folder);
    EXPECT_EQ(list->Directory(), c.folder);
    EXPECT_EQ(RowsOf(*list), c.rows) << c.folder;
    EXPECT_EQ(list->ItemIndex(), c.selected) << c.folder;
    EXPECT_EQ(list->width(), 145);
    EXPECT_GE(list->ItemHeight(), 16);
    EXPECT_EQ(changes, 0);  // making the window is no move
  }
}

TEST_F(DirectoryListTest, AncestorsStepInAndSubfoldersStandOneLevelBelowTheFolder) {
  auto list = ListAt("T:\\site\\a");
  ASSERT_EQ(RowsOf(*list),
            (Rows{{"T:\\", fkOpen}, {"site", fkOpen}, {"a", fkCurrent}, {"b", fkClosed}}));
  EXPECT_EQ(PictureIndent(*list, 0), 4);
  EXPECT_EQ(PictureIndent(*list, 1), 8);
  EXPECT_EQ(PictureIndent(*list, 2), 12);
  EXPECT_EQ(PictureIndent(*list, 3), 16);
}

TEST_F(DirectoryListTest, EveryMoveRaisesOnChangeOnceAndLeavesTheCurrentFolderOnDirectory) {
  auto list = ListAt("T:\\site");
  vcl::Label label;
  list->SetDirLabel(&label);
  EXPECT_EQ(label.Caption(), "T:\\site");
  ASSERT_FALSE(platform::FindDrive('X')) << "the test needs X: unmapped";
  const struct {
    std::string assigned, directory;
    int changes;
  } moves[] = {
      {"", "T:\\site", 0},
      {"T:\\site", "T:\\site", 0},
      {"T:\\site\\a", "T:\\site\\a", 1},
      {"T:\\site\\a\\missing", "T:\\site\\a", 1},  // no move, but the list says so
      {"T:\\site\\page.htm", "T:\\site", 1},       // a file's folder
      {"T:\\site\\a\\*.htm", "T:\\site\\a", 1},
      {"[b]", "T:\\site\\a\\b", 1},
      {"t:\\SITE", "T:\\site\\a\\b", 1},  // another name on a case-sensitive volume
      {"T:\\", "T:\\", 1},
      // A drive that cannot be entered leaves the list where it is, not on
      // the same folder of the drive it was on.
      {"X:\\site\\a", "T:\\", 1},
      {"\\\\srv\\gone\\site", "T:\\", 1},
  };
  for (const auto& m : moves) {
    changes = 0;
    list->SetDirectory(m.assigned);
    EXPECT_EQ(list->Directory(), m.directory) << m.assigned;
    EXPECT_EQ(changes, m.changes) << m.assigned;
    EXPECT_EQ(platform::CurrentDirectory(), list->Directory()) << m.assigned;
    EXPECT_EQ(label.Caption(), list->Directory()) << m.assigned;
    EXPECT_GT(list->Count(), 0) << m.assigned;
  }
}

// The folder shown is deleted while another list moved the process's current
// folder elsewhere: opening an entry that went with it leaves the list where
// it was, not on the other list's folder.
TEST_F(DirectoryListTest, AFolderDeletedWhileShownLeavesTheListWhereItWas) {
  auto list = ListAt("T:\\site\\a");
  auto other = ListAt("T:\\site\\Docs");
  list->show();
  fs::remove_all(drive.Host("site/a"));
  changes = 0;
  DoubleClick(*list, 3);  // b, gone with a
  EXPECT_EQ(list->Directory(), "T:\\site\\a");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(RowsOf(*list), (Rows{{"T:\\", fkOpen}, {"site", fkOpen}, {"a", fkCurrent}}));
  DoubleClick(*list, 1);  // its folder is still there
  EXPECT_EQ(list->Directory(), "T:\\site");
  EXPECT_EQ(platform::CurrentDirectory(), "T:\\site");
  EXPECT_EQ(changes, 2);
}

TEST_F(DirectoryListTest, ShowsNamesInTheCaseOfTheVolume) {
  // The same folders on drives of three case rules.
  const struct {
    char letter;
    uint32_t flags;
    std::vector<std::string> shown;
  } cases[] = {
      {'T',
       platform::kCaseSensitiveSearch | platform::kCasePreservedNames,
       {"T:\\", "site", "Docs", "docs", "WEB"}},
      {'U', platform::kCasePreservedNames, {"U:\\", "site", "Docs", "web"}},
      {'V', 0, {"v:\\", "site", "docs", "web"}},
  };
  for (const auto& c : cases) {
    TempDrive volume(c.letter);
    platform::MapDrive(c.letter, volume.root(), platform::DriveType::Fixed, "", "", c.flags);
    for (const char* folder : {"site/Docs", "site/docs", "site/WEB"})
      fs::create_directories(volume.Host(folder));
    auto list = ListAt(volume.Win("site"));
    std::vector<std::string> shown;
    for (int i = 0; i < list->Count(); ++i) shown.push_back(list->ShownName(list->Item(i)));
    EXPECT_EQ(shown, c.shown) << c.letter;
  }
}

TEST_F(DirectoryListTest, AFolderEqualUnderTheVolumesComparisonIsNoMove) {
  TempDrive volume('U');
  platform::MapDrive('U', volume.root(), platform::DriveType::Fixed, "", "",
                     platform::kCasePreservedNames);
  fs::create_directories(volume.Host("site"));
  auto list = ListAt("U:\\site");
  list->SetDirectory("u:\\SITE");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(list->Directory(), "U:\\site");
}

TEST_F(DirectoryListTest, DoubleClickAndEnterOpenTheEntry) {
  auto list = ListAt("T:\\site\\a\\b");
  list->show();
  DoubleClick(*list, 3);  // the current folder's own entry
  EXPECT_EQ(changes, 0);
  DoubleClick(*list, 1);
  EXPECT_EQ(list->Directory(), "T:\\site");
  DoubleClick(*list, 0);
  EXPECT_EQ(list->Directory(), "T:\\");
  EXPECT_EQ(changes, 2);

  // Enter opens the selected entry, and is the list's alone: a dialog's
  // default button is not pressed with it.
  QDialog dialog;
  list->setParent(&dialog);
  QPushButton add("Add", &dialog);
  add.setDefault(true);
  int pressed = 0;
  QObject::connect(&add, &QPushButton::clicked, [&] { ++pressed; });
  dialog.show();
  list->setFocus();
  list->SetItemIndex(1);  // site
  PressEnter(list.get());
  EXPECT_EQ(list->Directory(), "T:\\site");
  EXPECT_EQ(pressed, 0);

  list->OnKeyPress = [](char& key) {
    if (key == '\r') key = '\0';
  };
  list->SetItemIndex(0);
  PressEnter(list.get());
  EXPECT_EQ(list->Directory(), "T:\\site");
  list->setParent(nullptr);
}

TEST_F(DirectoryListTest, PicturesAreBuiltOnTheControlAndTheHighlightColour) {
  auto list = ListAt("T:\\site");
  list->SetColor(QColor(10, 200, 30));
  for (const controls::PicturePair& pair : list->FolderPictures) {
    const QImage normal = pair[0].toImage(), selected = pair[1].toImage();
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(normal.pixelColor(0, normal.height() - 1), QColor(10, 200, 30));
    EXPECT_EQ(selected.pixelColor(0, selected.height() - 1), list->HighlightColor());
    // The picture itself is drawn alike on both.
    const QPoint middle(normal.width() / 2, normal.height() / 2);
    EXPECT_EQ(normal.pixel(middle), selected.pixel(middle));
  }
}

TEST_F(DirectoryListTest, ALinkedLabelOrSelectorThatIsDestroyedIsLetGo) {
  auto list = ListAt("T:\\site");
  auto label = std::make_unique<vcl::Label>();
  auto selector = std::make_unique<TNewDriveComboBox>();
  list->SetDirLabel(label.get());
  selector->SetDirList(list.get());
  ASSERT_EQ(list->DriveSelector, selector.get());
  label.reset();
  selector.reset();
  EXPECT_EQ(list->DirLabel(), nullptr);
  EXPECT_EQ(list->DriveSelector, nullptr);
  list->SetDirectory("T:\\site\\a");
  EXPECT_EQ(list->Directory(), "T:\\site\\a");
}

}  // namespace
}  // namespace trimwell::test
