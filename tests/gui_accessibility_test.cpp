// What assistive tools are told of the controls that Qt's own account gets
// wrong: the directory list as a tree of folders (level, open or closed),
// each drive of the drive selector (letter, type, label, folder), and the
// About box's links (reached by Tab, opened by Enter, Space or a tool's
// action), and the run's progress with the file in hand and the number of
// files. The whole windows, over AT-SPI in a real session, are
// scripts/test_accessibility.sh's.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/NewFCtrl.h"
#include "folder_controls_fixture.h"
#include "forms/aboutform.h"
#include "gui_fixture.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "vcl/shell.h"

namespace trimwell::test {
namespace {

using platform::DriveType;

struct TreeItem {
  std::string name;
  std::string description;
  bool expanded;
  bool operator==(const TreeItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TreeItem& item) {
  return out << item.name << " (" << item.description << (item.expanded ? ", open)" : ", closed)");
}

std::vector<TreeItem> TreeItems(TNewDirectoryListBox& list) {
  std::vector<TreeItem> items;
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
  for (int i = 0; i < tree->childCount(); ++i) {
    QAccessibleInterface* item = tree->child(i);
    const QAccessible::State state = item->state();
    EXPECT_EQ(item->role(), QAccessible::TreeItem);
    EXPECT_TRUE(state.expandable);
    EXPECT_NE(state.expanded, state.collapsed) << item->text(QAccessible::Name).toStdString();
    EXPECT_EQ(tree->indexOfChild(item), i);
    items.push_back({item->text(QAccessible::Name).toStdString(),
                     item->text(QAccessible::Description).toStdString(), bool(state.expanded)});
  }
  return items;
}

using DirectoryTreeTest = FolderControlsTest;

TEST_F(DirectoryTreeTest, TheListIsToldAsATreeOfFoldersThatFollowsItsMoves) {
  ASSERT_TRUE(platform::SetCurrentDirectory("T:\\site\\a"));
  TNewDirectoryListBox list;
  list.HandleNeeded();
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&list);
  ASSERT_EQ(tree->role(), QAccessible::Tree);
  const std::string root = list.ShownName(list.Item(0));
  EXPECT_EQ(TreeItems(list), (std::vector<TreeItem>{{root, "Level 1", true},
                                                    {"site", "Level 2", true},
                                                    {"a", "Level 3, current folder", true},
                                                    {"b", "Level 4", false}}));

  // One level up: the items told are the rows the list shows now, not the
  // ones it showed when the tool last asked.
  list.SetDirectory("T:\\site");
  const std::vector<TreeItem> items = TreeItems(list);
  ASSERT_EQ(static_cast<int>(items.size()), list.Count());
  EXPECT_EQ(items[1], (TreeItem{"site", "Level 2, current folder", true}));
  EXPECT_EQ(items[2], (TreeItem{"a", "Level 3", false}));
  EXPECT_EQ(items.back().description, "Level 3");

  // A tool's press on an item moves the list there, as Enter does.
  tree->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
  EXPECT_EQ(list.Directory(), "T:\\site\\a");
}

using DriveDescriptionTest = FolderControlsTest;

TEST_F(DriveDescriptionTest, EachDriveTellsItsLetterTypeLabelAndFolder) {
  TempDrive removable('P'), cd('R'), unlabelled('U');
  platform::MapDrive('P', removable.root(), DriveType::Removable, "Stick");
  platform::MapDrive('Q', "/nonexistent/trimwell-nas", DriveType::Remote, "", "\\\\nas\\Web");
  platform::MapDrive('R', cd.root(), DriveType::CdRom, "Disc 1");
  platform::MapDrive('T', drive.root(), DriveType::Fixed, "Web Disk");
  const struct {
    char letter;
    std::string told;
  } cases[] = {
      // A removable drive's label is never read.
      {'P', "P: removable drive, folder " + removable.root()},
      {'Q', "Q: network drive, share \\\\NAS\\WEB, folder /nonexistent/trimwell-nas"},
      {'R', "R: CD-ROM drive, label DISC 1, folder " + cd.root()},
      {'T', "T: fixed drive, label WEB DISK, folder " + drive.root()},
      {'U', "U: fixed drive, no label, folder " + unlabelled.root()},
  };
  TNewDriveComboBox box;
  box.SetTextCase(tcUpperCase);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    box.ChooseDrive(c.letter);
    ASSERT_GE(box.ItemIndex(), 0);
    // The box is named by its chosen drive; the entry itself is unchanged.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Name).toStdString(),
              c.told);
    EXPECT_EQ(box.Item(box.ItemIndex()).substr(0, 2), std::string(1, c.letter) + ":");
  }
  platform::UnmapDrive('Q');
}

TEST(AboutLinksTest, TabReachesTheLinksAndEnterSpaceOrAToolOpenThem) {
  std::vector<std::string> opened;
  vcl::SetShellOpener([&](const std::string& address) { opened.push_back(address); });
  auto box = std::make_unique<TAbout>();
  box->show();
  box->activateWindow();
  static_cast<void>(QTest::qWaitForWindowActive(box.get()));
  box->BitBtn1->setFocus();
  auto press = [&](Qt::Key key) { QTest::keyClick(box->focusWidget(), key); };

  press(Qt::Key_Tab);
  EXPECT_EQ(box->focusWidget(), box->Label5);
  press(Qt::Key_Return);
  press(Qt::Key_Tab);
  EXPECT_EQ(box->focusWidget(), box->Label7);
  press(Qt::Key_Space);
  EXPECT_TRUE(box->isVisible()) << "a link's key closed the box";
  press(Qt::Key_Tab);
  EXPECT_EQ(box->focusWidget(), box->BitBtn1);

  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(box->Label5);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), box->Label5->text());
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();

  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.norvane.example/",
                                              "mailto:support@norvane.example",
                                              "https://www.norvane.example/"}));
  vcl::SetShellOpener(nullptr);
}

using RunProgressTest = MainWindowTest;

TEST_F(RunProgressTest, TheProgressBarTellsTheFileInHandAndTheNumberOfFiles) {
  drive.Write("a.htm", "  <p>\r\n");
  drive.Write("b.htm", "  <p>\r\n");
  Add({"a.htm", "b.htm"});
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form->Panel2);
  EXPECT_EQ(status->role(), QAccessible::StatusBar);
  EXPECT_EQ(status->text(QAccessible::Name), "Ready");

  // What the bar is called each time the run lets events through.
  std::vector<std::string> names;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::string name = form->ProgressBar1->accessibleName().toStdString();
    if (names.empty() || names.back() != name) names.push_back(name);
  });
  watch.start(0);
  form->SpeedButton3->click();
  watch.stop();
  names.push_back(form->ProgressBar1->accessibleName().toStdString());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Progress of the run, file 1 of 2",
                                      "Progress of the run, file 2 of 2", "Progress of the run"}));
}

}  // namespace
}  // namespace trimwell::test
