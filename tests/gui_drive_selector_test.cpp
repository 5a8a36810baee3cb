// The drive selector: its entries for every kind of drive in both letter
// cases, choosing a drive with a linked list, volume notices, its pictures and
// its links; and, as root in a private mount namespace, a real volume that
// comes and goes while the selector and a list browse it, and a network
// drive that does not answer.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/NewFCtrl.h"
#include "folder_controls_fixture.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "private_mounts.h"
#include "support/event_loop.h"
#include "vcl/application.h"

namespace trimwell::test {
namespace {

namespace fs = std::filesystem;
using platform::DriveType;

std::vector<std::string> Entries(const TNewDriveComboBox& box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box.Count(); ++i) entries.push_back(box.Item(i));
  return entries;
}

// The entry of a letter, either case; empty when there is none.
std::string EntryOf(const TNewDriveComboBox& box, char letter) {
  for (const std::string& e : Entries(box))
    if (e.size() >= 2 && (e[0] | 0x20) == (letter | 0x20) && e[1] == ':') return e;
  return "";
}

// A volume notice as the application window gets it.
void SendVolumeNotice(uint32_t event, uint32_t units,
                      uint32_t deviceType = vcl::kDeviceTypeVolume) {
  vcl::DeviceBroadcastVolume volume;
  volume.size = sizeof volume;
  volume.deviceType = deviceType;
  volume.unitMask = units;
  vcl::App()->DispatchToHooks({vcl::kDeviceChangeMessage, event, &volume});
}

// The row of the entry of `letter`; -1 when there is none.
int RowOf(const TNewDriveComboBox& box, char letter) {
  int row = box.Count() - 1;
  while (row >= 0 && box.Item(row) != EntryOf(box, letter)) --row;
  return row;
}

// Picks the entry of `letter` as the user does.
void Pick(TNewDriveComboBox& box, char letter) {
  const int row = RowOf(box, letter);
  ASSERT_GE(row, 0) << letter;
  box.setCurrentIndex(row);
  emit box.activated(row);
}

std::vector<std::string> Rows(const TNewDirectoryListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Item(i));
  return rows;
}

class DriveSelectorTest : public FolderControlsTest {
 protected:
  // A selector linked to a list, both made while the current folder is `folder`.
  void MakePair(const std::string& folder) {
    ASSERT_TRUE(platform::SetCurrentDirectory(folder));
    list = std::make_unique<TNewDirectoryListBox>();
    box = std::make_unique<TNewDriveComboBox>();
    box->SetDirList(list.get());
    list->OnChange = [this] { ++listChanges; };
    box->OnChange = [this] { ++boxChanges; };
    list->HandleNeeded();
    box->HandleNeeded();
    listChanges = boxChanges = 0;
  }

  std::unique_ptr<TNewDirectoryListBox> list;
  std::unique_ptr<TNewDriveComboBox> box;
  int listChanges = 0, boxChanges = 0;
};

TEST_F(DriveSelectorTest, AnEntryForEveryKindOfDriveInTheChosenCase) {
  // Folders for the drives; the network drives' folders are never looked at.
  TempDrive removable('P'), cd('R'), ram('S'), unlabelled('U');
  platform::MapDrive('P', removable.root(), DriveType::Removable, "Stick");
  platform::MapDrive('Q', "/nonexistent/trimwell-nas", DriveType::Remote, "", "\\\\nas\\Web");
  platform::MapDrive('R', cd.root(), DriveType::CdRom, "Disc 1");
  platform::MapDrive('S', ram.root(), DriveType::RamDisk, "Scratch");
  platform::MapDrive('T', drive.root(), DriveType::Fixed, "Web Disk");
  platform::MapDrive('V', "/nonexistent/trimwell-backup", DriveType::Remote, "Backup");
  const struct {
    TNewTextCase textCase;
    std::vector<std::string> entries;  // for P: to V:
  } cases[] = {
      {tcLowerCase,
       {"p:", "q: \\\\nas\\web", "r: disc 1", "s: scratch", "t: web disk", "u: ", "v: backup"}},
      {tcUpperCase,
       {"P:", "Q: \\\\NAS\\WEB", "R: DISC 1", "S: SCRATCH", "T: WEB DISK", "U: ", "V: BACKUP"}},
  };
  for (const auto& c : cases) {
    TNewDriveComboBox selector;
    selector.SetTextCase(c.textCase);
    std::vector<std::string> entries;
    for (char letter = 'P'; letter <= 'V'; ++letter) entries.push_back(EntryOf(selector, letter));
    EXPECT_EQ(entries, c.entries);
    // Each entry stands for its drive: a to z as 0 to 25, in letter order.
    for (int i = 0; i < selector.Count(); ++i) {
      EXPECT_EQ(selector.Object(i), (selector.Item(i)[0] | 0x20) - 'a');
      if (i > 0) {
        EXPECT_LT(selector.Object(i - 1), selector.Object(i));
      }
    }
    EXPECT_GE(selector.ItemHeight(), 16);
  }
  platform::UnmapDrive('Q');
  platform::UnmapDrive('V');
}

TEST_F(DriveSelectorTest, ChoosingADriveMovesTheListOnce) {
  TempDrive other('U');
  fs::create_directories(other.Host("docs"));
  MakePair("T:\\site");
  ASSERT_TRUE(platform::SetCurrentDirectory("U:\\docs"));  // U: remembers \docs
  ASSERT_TRUE(platform::SetCurrentDirectory("T:\\site"));
  EXPECT_EQ(box->SelectedDrive, 't');
  EXPECT_EQ(EntryOf(*box, 'T'), box->Item(box->ItemIndex()));

  box->ChooseDrive('u');
  EXPECT_EQ(list->Directory(), "U:\\docs");
  EXPECT_EQ(box->SelectedDrive, 'u');
  EXPECT_EQ(listChanges, 1);
  EXPECT_EQ(boxChanges, 1);

  box->ChooseDrive('U');  // the current drive again: nothing at all
  EXPECT_EQ(listChanges, 1);
  EXPECT_EQ(boxChanges, 1);

  // Assigning the list a folder on another drive moves the selector, and
  // the list says so once.
  list->SetDirectory("T:\\site\\a");
  EXPECT_EQ(box->SelectedDrive, 't');
  EXPECT_EQ(box->Item(box->ItemIndex()), EntryOf(*box, 'T'));
  EXPECT_EQ(listChanges, 2);
  EXPECT_EQ(boxChanges, 2);
}

TEST_F(DriveSelectorTest, ALetterWithoutAnEntryAndNoLetter) {
  MakePair("T:\\site");
  const int selected = box->ItemIndex();
  ASSERT_FALSE(platform::FindDrive('X'));
  box->ChooseDrive('X');
  EXPECT_EQ(box->SelectedDrive, 'x');
  EXPECT_EQ(box->ItemIndex(), selected);
  EXPECT_EQ(list->Directory(), "T:\\site");
  EXPECT_EQ(boxChanges, 1);

  box->ChooseDrive('\0');  // the list went to a share
  EXPECT_EQ(box->SelectedDrive, '\0');
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(boxChanges, 2);
}

TEST_F(DriveSelectorTest, PickingAnEntryRaisesOnClickThenChoosesItsDrive) {
  TempDrive other('U');
  MakePair("T:\\site");
  std::vector<std::string> events;
  box->OnClick = [&] { events.push_back("click " + std::string(1, box->SelectedDrive)); };
  box->OnChange = [&] { events.push_back("change " + std::string(1, box->SelectedDrive)); };
  const int u = RowOf(*box, 'U');
  ASSERT_GE(u, 0);
  box->setCurrentIndex(u);
  emit box->activated(u);  // what the box does when the user picks a row
  EXPECT_EQ(events, (std::vector<std::string>{"click t", "change u"}));
  EXPECT_EQ(list->Directory(), "U:\\");

  // A failing change handler puts the drive back and leaves nothing selected.
  box->OnChange = [] { throw std::runtime_error("handler failed"); };
  const int t = RowOf(*box, 'T');
  box->setCurrentIndex(t);
  EXPECT_THROW(box->ChooseDrive('T'), std::runtime_error);
  EXPECT_EQ(box->SelectedDrive, 'u');
}

// A failing change handler of the selector while the list moves to another
// drive: the list, the current folder and the selector stay where they were.
TEST_F(DriveSelectorTest, AFailingHandlerDuringADriveSwitchLeavesBothWhereTheyWere) {
  TempDrive other('U');
  MakePair("T:\\site");
  const std::vector<std::string> rows = Rows(*list);
  box->OnChange = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(list->SetDirectory("U:\\"), std::runtime_error);
  EXPECT_FALSE(list->ChangingDirectory);
  EXPECT_EQ(box->SelectedDrive, 't');
  EXPECT_EQ(list->Directory(), "T:\\site");
  EXPECT_EQ(platform::CurrentDirectory(), "T:\\site");
  EXPECT_EQ(Rows(*list), rows);
  EXPECT_EQ(listChanges, 0);

  // Both still move together.
  box->OnChange = nullptr;
  Pick(*box, 'U');
  EXPECT_EQ(list->Directory(), "U:\\");
  Pick(*box, 'T');
  EXPECT_EQ(list->Directory(), "T:\\site");
  EXPECT_EQ(box->Item(box->ItemIndex()), EntryOf(*box, 'T'));
}

// Picked while something else has moved the process's current folder: a
// drive whose remembered folder is gone is entered at its root, and one that
// cannot be entered leaves the list where it is.
TEST_F(DriveSelectorTest, PickingADriveWhoseFolderIsGone) {
  TempDrive other('U');
  fs::create_directories(other.Host("docs"));
  ASSERT_TRUE(platform::SetCurrentDirectory("U:\\docs"));  // U: remembers \docs
  platform::MapDrive('P', "/nonexistent/trimwell-gone");
  MakePair("T:\\site");
  fs::remove_all(other.Host("docs"));
  const struct {
    char letter;
    std::string directory;
  } picks[] = {{'U', "U:\\"}, {'P', "U:\\"}};
  for (const auto& p : picks) {
    listChanges = 0;
    ASSERT_TRUE(platform::SetCurrentDirectory("T:\\site\\a"));
    Pick(*box, p.letter);
    EXPECT_EQ(list->Directory(), p.directory) << p.letter;
    EXPECT_EQ(platform::CurrentDirectory(), p.directory) << p.letter;
    EXPECT_EQ(listChanges, 1) << p.letter;
  }
  platform::UnmapDrive('P');
}

// With the list on a share the selector has no drive: making its window,
// changing its case and volume notices leave the list alone.
TEST_F(DriveSelectorTest, AListOnAShareIsNotMovedByTheSelector) {
  fs::create_directories(drive.Host("share/a"));
  platform::MapShare("srv", "web", drive.Host("share"));
  ASSERT_TRUE(platform::SetCurrentDirectory("\\\\srv\\web\\a"));
  list = std::make_unique<TNewDirectoryListBox>();
  box = std::make_unique<TNewDriveComboBox>();
  box->SetDirList(list.get());
  list->OnChange = [this] { ++listChanges; };
  list->HandleNeeded();
  box->HandleNeeded();
  box->SetTextCase(tcUpperCase);
  SendVolumeNotice(vcl::kDeviceArrival, 1u << ('T' - 'A'));
  EXPECT_EQ(listChanges, 0);
  EXPECT_EQ(list->Directory(), "\\\\srv\\web\\a");
  EXPECT_EQ(box->SelectedDrive, '\0');
  EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(DriveSelectorTest, VolumeNoticesRebuildOnlyWithAutoRefresh) {
  MakePair("T:\\site");
  ASSERT_TRUE(EntryOf(*box, 'U').empty());
  TempDrive arrived('U');
  SendVolumeNotice(vcl::kDeviceNodesChanged, 0);                // not about a volume
  SendVolumeNotice(vcl::kDeviceArrival, 1u << ('U' - 'A'), 5);  // not a volume's header
  EXPECT_TRUE(EntryOf(*box, 'U').empty());
  EXPECT_EQ(boxChanges, 0);

  box->AutoRefresh = false;
  SendVolumeNotice(vcl::kDeviceArrival, 1u << ('U' - 'A'));
  EXPECT_TRUE(EntryOf(*box, 'U').empty());

  box->AutoRefresh = true;
  SendVolumeNotice(vcl::kDeviceArrival, 1u << ('U' - 'A'));
  EXPECT_EQ(EntryOf(*box, 'U'), "u: ");
  EXPECT_FALSE(box->DrivePictures['u' - 'a'][0].isNull());
  EXPECT_EQ(box->Item(box->ItemIndex()), EntryOf(*box, 'T'));  // the current drive again
  EXPECT_EQ(boxChanges, 1);
  EXPECT_EQ(listChanges, 0);
}

TEST_F(DriveSelectorTest, AFontChangeKeepsTheDriveAndTheRowsAtLeast16High) {
  MakePair("T:\\site");
  QFont small = box->font();
  small.setPixelSize(6);
  box->setFont(small);
  EXPECT_EQ(box->ItemHeight(), 16);
  EXPECT_EQ(box->Item(box->ItemIndex()), EntryOf(*box, 'T'));
  QFont large = box->font();
  large.setPixelSize(30);
  box->setFont(large);
  EXPECT_GT(box->ItemHeight(), 30);
}

TEST_F(DriveSelectorTest, PicturesAreBuiltOnTheControlAndTheHighlightColour) {
  MakePair("T:\\site");
  box->SetColor(QColor(200, 10, 90));
  const controls::PicturePair& pair = box->DrivePictures['t' - 'a'];
  const QImage normal = pair[0].toImage(), selected = pair[1].toImage();
  ASSERT_FALSE(normal.isNull());
  EXPECT_EQ(normal.pixelColor(0, normal.height() - 1), QColor(200, 10, 90));
  EXPECT_EQ(selected.pixelColor(0, selected.height() - 1), box->HighlightColor());
  EXPECT_TRUE(box->DrivePictures['x' - 'a'][0].isNull());  // no drive, no picture
}

TEST_F(DriveSelectorTest, LinkingASecondListLetsTheFirstGo) {
  MakePair("T:\\site");
  TNewDirectoryListBox second;
  box->SetDirList(&second);
  EXPECT_EQ(list->DriveSelector, nullptr);
  EXPECT_EQ(second.DriveSelector, box.get());
  box->SetDirList(nullptr);
  EXPECT_EQ(second.DriveSelector, nullptr);
  box->SetDirList(list.get());
  list.reset();
  EXPECT_EQ(box->DirList(), nullptr);
  box->ChooseDrive('C');  // with the list gone, choosing still works
  EXPECT_EQ(box->SelectedDrive, 'c');
}

TEST_F(DriveSelectorTest, AListLinkedToASecondSelectorIsLetGoByTheFirst) {
  TempDrive other('U');
  MakePair("T:\\site");
  TNewDriveComboBox second;
  second.HandleNeeded();
  second.SetDirList(list.get());
  EXPECT_EQ(box->DirList(), nullptr);
  box.reset();
  EXPECT_EQ(list->DriveSelector, &second);
  list->SetDirectory("U:\\");
  EXPECT_EQ(second.SelectedDrive, 'u');
}

// A stick mounted under /media while a selector and a list live: the
// selector gains its drive, the list browses into it without keeping it
// busy, and when it is unmounted the drive goes, the list shows nothing of
// it, and the selector selects nothing.
TEST_F(DriveSelectorTest, ARealVolumeComesAndGoesWhileTheControlsBrowseIt) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  platform::SetDriveLetterMemoryFile("/proc/trimwell-none/drive-letters");  // nothing kept
  MediaScaffold media;
  ASSERT_TRUE(media.ok());
  const std::string stick = media.Folder("stick");
  MakePair("T:\\site");
  const int before = box->Count();

  ASSERT_EQ(mount("stick", stick.c_str(), "tmpfs", 0, "size=1m"), 0);
  fs::create_directories(stick + "/site/pages");
  RunUntil([&] { return box->Count() > before; });
  char letter = 0;
  for (const platform::Drive& d : platform::Drives())
    if (d.hostRoot == stick) letter = d.letter;
  ASSERT_NE(letter, 0);
  EXPECT_EQ(EntryOf(*box, letter), std::string(1, static_cast<char>(letter | 0x20)) + ": ");

  list->SetDirectory(std::string(1, letter) + ":\\site\\pages");
  EXPECT_EQ(box->SelectedDrive, letter | 0x20);
  EXPECT_EQ(list->Count(), 3);

  ASSERT_EQ(umount(stick.c_str()), 0) << strerror(errno);  // nothing keeps it busy
  RunUntil([&] { return box->Count() == before; });
  EXPECT_TRUE(EntryOf(*box, letter).empty());
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(list->Count(), 0);  // no entry points into the folder that is gone
}

// A network drive whose server does not answer (a FUSE mount that nobody
// serves): the selector lists it by the table alone, so no look at it is
// left waiting.
TEST_F(DriveSelectorTest, ANetworkDriveThatDoesNotAnswerIsListedWithoutALook) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  DeadFuseMount share;
  if (!share.skip().empty()) GTEST_SKIP() << share.skip();
  platform::MapDrive('N', share.folder(), DriveType::Remote, "",
                     "");  // no share name: the label shows
  // A look at the share would leave a thread waiting on it.
  const auto threads = [] {
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
  };
  const auto before = threads();
  {
    TNewDriveComboBox selector;
    selector.HandleNeeded();
    EXPECT_EQ(EntryOf(selector, 'N'), "n: ");
    EXPECT_FALSE(selector.DrivePictures['n' - 'a'][0].isNull());
  }
  EXPECT_EQ(threads(), before);
  platform::UnmapDrive('N');
}

}  // namespace
}  // namespace trimwell::test
