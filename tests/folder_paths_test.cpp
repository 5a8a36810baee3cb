// The drive and path routines of the folder browsing controls.
#include "core/folder_paths.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "platform/names/lead_bytes.h"
#include "temp_dir.h"

namespace trimwell::core {
namespace {

namespace fs = std::filesystem;

// Shift-JIS "表": its second byte is "\".
const std::string kTable = "\x95\x5C";

// Sets the Shift-JIS lead bytes for one test.
struct ShiftJisCodePage {
  // The lead byte ranges are set through a platform call, not passed to the routines under test,
  // so they outlast the call that sets them. The destructor empties them, or later tests in this
  // process would take bytes such as \x95 for half of a character.
  ShiftJisCodePage() { platform::SetLeadByteRanges(platform::kShiftJisLeadBytes); }
  ~ShiftJisCodePage() { platform::SetLeadByteRanges({}); }
};

TEST(FolderPathsTest, JoinDepthAndParts) {
  const struct {
    std::string folder, name, joined;
  } joins[] = {
      {"c:\\", "x", "c:\\x"},
      {"c:\\a", "x", "c:\\a\\x"},
      {"", "x", "x"},
      {"\\\\srv\\share", "*.*", "\\\\srv\\share\\*.*"},
  };
  for (const auto& c : joins) EXPECT_EQ(JoinFolderName(c.folder, c.name), c.joined) << c.folder;

  const struct {
    std::string path;
    int depth;
  } depths[] = {
      {"", 0},
      {"c:\\", 1},
      {"c:\\windows", 2},
      {"c:\\windows\\system\\", 3},
      {"\\\\server\\share", 1},  // a share's root is as deep as a drive's
      {"\\\\server\\share\\", 1},
      {"\\\\server\\share\\dir", 2},
  };
  for (const auto& c : depths) EXPECT_EQ(FolderDepth(c.path), c.depth) << c.path;

  // A drive letter's part is its first two characters, whatever follows. A share's part is server
  // and share without a closing "\", and a server named alone comes back whole.
  const struct {
    std::string path, drive;
  } parts[] = {
      {"c:\\a\\b.htm", "c:"},
      {"c:", "c:"},
      {"c:x.htm", "c:"},
      {"\\\\srv\\share\\a", "\\\\srv\\share"},
      {"\\\\srv\\share\\", "\\\\srv\\share"},
      {"\\\\srv", "\\\\srv"},
      {"localhost:8080", ""},  // ":" makes a drive only second
      {"\\a\\smb-share:server=nas", ""},
  };
  for (const auto& c : parts) EXPECT_EQ(DrivePart(c.path), c.drive) << c.path;
}

// The second byte of kTable equals "\", so a search byte by byte would go wrong here: the join
// would take the folder as already closed and add no separator, and the share would be cut after
// \x95.
TEST(FolderPathsTest, DoubleByteNamesAreNotSplitAtTheirSecondByte) {
  ShiftJisCodePage codePage;
  EXPECT_EQ(FolderDepth("c:\\" + kTable), 2);
  EXPECT_EQ(JoinFolderName("c:\\" + kTable, "x"), "c:\\" + kTable + "\\x");
  EXPECT_EQ(DrivePart("\\\\srv\\" + kTable + "\\a"), "\\\\srv\\" + kTable);
}

// Drive X: and the share \\srv\web lie on one temporary tree, the share being its "share" folder.
// Names without a drive are resolved against X:\site, the current folder set for each test.
class SplitPathTextTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder :
         {"site/sub", "site/we*rd", "site/localhost:8080", "site/a?", "share/sub"})
      fs::create_directories(x_.Host(folder));
    // The same file name lies in X:\site, at the root of X: and at the share's root, so that the
    // cases can find it through a full path, a rooted path and a share path.
    for (const char* file : {"site/index.html", "index.html", "share/index.html"})
      x_.Write(file, "<p>");
    platform::MapShare("srv", "web", x_.Host("share"));
    // The cases use Q: as the drive that cannot be entered, so no mapping of it may be left over.
    platform::UnmapDrive('Q');
    ASSERT_TRUE(platform::SetCurrentDirectory("X:\\site"));
  }
  void TearDown() override {
    platform::ResetCurrentDirectories();
    platform::ResetDriveTable();
  }

  test::TempDrive x_{'X'};
};

TEST_F(SplitPathTextTest, Cases) {
  const struct {
    const char* text;
    char drive;
    const char* directory;
    const char* file;
    // Rows that leave this out expect a drive or share that can be entered.
    bool enterable = true;
  } cases[] = {
      {"X:\\site\\sub", 'X', "\\site\\sub", ""},
      {"x:\\site\\*.htm", 'x', "\\site", "*.htm"},
      {"X:\\site\\index.html", 'X', "\\site", "index.html"},
      {"X:\\site\\new.html", 'X', "\\site\\new.html", ""},  // no such file: a folder
      {"X:\\", 'X', "\\", ""},
      {"X:", 'X', "\\site", ""},  // drive X's current folder
      {"sub", 'X', "\\site\\sub", ""},
      {"[sub]", 'X', "\\site\\sub", ""},
      {"\\index.html", 'X', "\\", "index.html"},
      // Existing folders whose names hold wildcards or ":" are folders.
      {"X:\\site\\we*rd", 'X', "\\site\\we*rd", ""},
      {"X:\\site\\a?", 'X', "\\site\\a?", ""},
      {"X:\\site\\w*", 'X', "\\site", "w*"},
      {"X:\\site\\localhost:8080", 'X', "\\site\\localhost:8080", ""},
      {"localhost:8080", 'X', "\\site\\localhost:8080", ""},
      // A name is looked for only in the folder the path names: index.html
      // in the current folder is no file of \missing.
      {"X:\\missing\\index.html", 'X', "\\missing\\index.html", ""},
      {"\\\\srv\\web\\sub", '\0', "\\\\srv\\web\\sub", ""},
      {"\\\\srv\\web\\*.htm", '\0', "\\\\srv\\web\\", "*.htm"},
      {"\\\\srv\\web\\index.html", '\0', "\\\\srv\\web\\", "index.html"},
      // A drive that cannot be entered is reported, and nothing of it is
      // taken from the current drive.
      {"Q:\\site\\index.html", 'Q', "\\site\\index.html", "", false},
      {"Q:\\*.htm", 'Q', "\\", "*.htm", false},
      {"Q:", 'Q', "\\", "", false},
      {"\\\\srv\\gone\\sub", '\0', "\\\\srv\\gone\\sub", "", false},
  };
  for (const auto& c : cases) {
    SplitPath split = SplitPathText(c.text);
    EXPECT_EQ(split.drive, c.drive) << c.text;
    EXPECT_EQ(split.directory, c.directory) << c.text;
    EXPECT_EQ(split.file, c.file) << c.text;
    EXPECT_EQ(split.driveEnterable, c.enterable) << c.text;
    // The split must leave the current folder alone; a change would also shift the relative rows
    // that follow, such as "sub".
    EXPECT_EQ(platform::CurrentDirectory(), "X:\\site") << c.text;
  }
}

TEST_F(SplitPathTextTest, BracketFormAtARootAndOnAShare) {
  ASSERT_TRUE(platform::SetCurrentDirectory("X:\\"));
  SplitPath split = SplitPathText("[site]");
  EXPECT_EQ(split.drive, 'X');
  EXPECT_EQ(split.directory, "\\site");
  // With the share current, no drive letter is, so "X:" has to be answered from the folder X: was
  // last in, the root set above.
  ASSERT_TRUE(platform::SetCurrentDirectory("\\\\srv\\web\\sub"));
  split = SplitPathText("X:");  // X: remembers its root
  EXPECT_EQ(split.directory, "\\");
  EXPECT_EQ(platform::CurrentDirectory(), "\\\\srv\\web\\sub");
}

TEST_F(SplitPathTextTest, ADriveWhoseRememberedFolderIsGoneIsEnteredAtItsRoot) {
  fs::create_directories(x_.Host("old"));
  ASSERT_TRUE(platform::SetCurrentDirectory("X:\\old"));
  // Going to the share leaves \old as the folder remembered for X: while it is no longer the
  // current one. Only then is it removed, so the split meets a remembered folder that is gone and
  // falls back to "\".
  ASSERT_TRUE(platform::SetCurrentDirectory("\\\\srv\\web\\"));
  fs::remove(x_.Host("old"));
  SplitPath split = SplitPathText("X:");
  EXPECT_TRUE(split.driveEnterable);
  EXPECT_EQ(split.drive, 'X');
  EXPECT_EQ(split.directory, "\\");
}

TEST_F(SplitPathTextTest, ADoubleByteFolderNameIsOneName) {
  ShiftJisCodePage codePage;
  fs::create_directories(x_.Host("site/" + kTable));
  SplitPath split = SplitPathText("X:\\site\\" + kTable);
  EXPECT_EQ(split.directory, "\\site\\" + kTable);
  EXPECT_EQ(split.file, "");
  // The bare name is resolved against X:\site, so the two bytes must also pass as one name when a
  // folder is entered.
  ASSERT_TRUE(platform::SetCurrentDirectory(kTable));
  EXPECT_EQ(platform::CurrentDirectory(), "X:\\site\\" + kTable);
}

// The case of the letter passed in picks the case of the answer, accented letters included: 'x'
// turns "Été Web" into "été web" and 'X' into "ÉTÉ WEB".
TEST(VolumeNamesTest, LabelsAndNetworkNamesInTheLettersCase) {
  test::TempDrive x('X');
  platform::MapDrive('X', x.root(), platform::DriveType::Fixed, "Été Web");
  platform::MapDrive('N', x.root(), platform::DriveType::Remote, "Share Label", "\\\\Srv\\Web");
  platform::MapDrive('R', x.root(), platform::DriveType::Remote, "Share Label");
  // This root is never created, so the label given here must not come back.
  platform::MapDrive('G', x.root() + "/gone", platform::DriveType::Fixed, "Gone");
  const struct {
    char letter;
    std::string label, network;
  } cases[] = {
      {'x', "été web", "été web"},
      {'X', "ÉTÉ WEB", "ÉTÉ WEB"},
      {'n', "share label", "\\\\srv\\web"},
      {'N', "SHARE LABEL", "\\\\SRV\\WEB"},
      {'r', "share label", "share label"},  // no connection: the label
      {'g', "", ""},                        // the volume cannot be read
      {'q', "", ""},                        // no such drive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadVolumeLabel(c.letter), c.label) << c.letter;
    EXPECT_EQ(ReadNetworkName(c.letter), c.network) << c.letter;
  }
  // These letters were mapped by hand on top of the one TempDrive, so they are unmapped here to
  // keep them out of later tests.
  for (char letter : {'N', 'R', 'G'}) platform::UnmapDrive(letter);
}

}  // namespace
}  // namespace trimwell::core
