// The process's current folder kept by the platform layer: one folder per
// drive, relative and drive-relative paths, UNC folders, failed moves, and
// real mounts that browsing must not pin.
#include "platform/drives/current_folder.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/folder_paths.h"
#include "platform/drives/path_probe.h"
#include "platform/drives/paths.h"
#include "platform/search/dir_search.h"
#include "platform/search/folder_listing.h"
#include "private_mounts.h"
#include "temp_dir.h"

namespace trimwell::platform {
namespace {

namespace fs = std::filesystem;

class CurrentFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"site/sub", "web/blog", "mirror/localhost:8080", "vol/pages"})
      fs::create_directories(x_.Host(folder));
    x_.Write("site/index.html", "<p>");
    MapShare("srv", "web", x_.Host("web"));
  }
  void TearDown() override {
    ResetCurrentDirectories();
    ResetDriveTable();
  }

  test::TempDrive x_{'X'};
  test::TempDrive y_{'Y'};
};

TEST_F(CurrentFolderTest, FullPathsResolveAgainstEachDrivesFolder) {
  fs::create_directories(y_.Host("docs"));
  ASSERT_TRUE(SetCurrentDirectory("X:\\site\\sub"));
  ASSERT_TRUE(SetCurrentDirectory("y:/docs"));  // Y: is current, X: remembers \site\sub
  const struct {
    const char* path;
    std::optional<std::string> full;
  } cases[] = {
      {"X:", "X:\\site\\sub"},
      {"x:page.htm", "X:\\site\\sub\\page.htm"},
      {"x:..\\..\\..", "X:\\"},
      {"Y:", "Y:\\docs"},
      {"Z:", "Z:\\"},  // a drive never visited: its root
      {"name", "Y:\\docs\\name"},
      {"..\\other\\.\\a.htm", "Y:\\other\\a.htm"},
      {"\\top", "Y:\\top"},  // rooted: on the current drive
      {"X:\\a\\..\\..\\b\\", "X:\\b"},
      {"localhost:8080", "Y:\\docs\\localhost:8080"},  // ":" only after a drive letter
      {"\\\\srv\\web", "\\\\srv\\web\\"},
      {"//srv/web/../../x", "\\\\srv\\web\\x"},
      {"\\\\srv", std::nullopt},
      {"\\\\srv\\", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FullPathName(c.path), c.full) << c.path;
  EXPECT_EQ(ToHostPath("x:page.htm"), x_.Host("site/sub/page.htm"));
  EXPECT_EQ(ToHostPath("name"), y_.Host("docs/name"));
}

TEST_F(CurrentFolderTest, UncCurrentFolder) {
  ASSERT_TRUE(SetCurrentDirectory("X:\\site"));
  ASSERT_TRUE(SetCurrentDirectory("\\\\SRV\\web\\blog"));
  EXPECT_EQ(CurrentDirectory(), "\\\\srv\\web\\blog");  // the share as it is mapped
  EXPECT_EQ(FullPathName("\\x"), "\\\\srv\\web\\x");
  EXPECT_EQ(FullPathName("..\\.."), "\\\\srv\\web\\");
  EXPECT_EQ(FullPathName("X:"), "X:\\site");
  EXPECT_EQ(ToHostPath("a.htm"), x_.Host("web/blog/a.htm"));
  ASSERT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(CurrentDirectory(), "\\\\srv\\web\\");  // a root ends with "\"
}

TEST_F(CurrentFolderTest, AFailedMoveLeavesEveryFolderAsItWas) {
  ASSERT_TRUE(SetCurrentDirectory("X:\\site"));
  ASSERT_TRUE(SetCurrentDirectory("Y:\\"));
  for (const char* path : {"X:\\missing", "X:\\site\\index.html", "Q:\\", "", "\\\\srv",
                           "\\\\srv\\nothing\\", "x:sub\\gone"}) {
    EXPECT_FALSE(SetCurrentDirectory(path)) << path;
    EXPECT_EQ(CurrentDirectory(), "Y:\\") << path;
    EXPECT_EQ(FullPathName("X:"), "X:\\site") << path;
  }
}

TEST_F(CurrentFolderTest, MovesNeverChangeTheHostWorkingDirectory) {
  std::string host = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectory("X:\\mirror\\localhost:8080"));
  ASSERT_TRUE(SetCurrentDirectory("..\\..\\site"));
  EXPECT_EQ(CurrentDirectory(), "X:\\site");
  EXPECT_EQ(fs::current_path(), host);
  // What lies in the current folder is found through it.
  TSearchRec rec;
  ASSERT_EQ(FindFirst("*.html", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "index.html");
  FindClose(rec);
  EXPECT_EQ(KindOfPath("index.html"), PathKind::File);
  EXPECT_EQ(KindOfPath("sub"), PathKind::Folder);
  // Its subfolders, from a share too: the work there runs under the time
  // limit, and a share that answers is listed all the same.
  fs::create_directories(x_.Host("web/.hidden"));
  fs::create_directories(x_.Host("web/Archive"));
  x_.Write("web/page.htm", "<p>");
  EXPECT_EQ(SubfolderNames("\\\\srv\\web"), (std::vector<std::string>{"Archive", "blog"}));
  EXPECT_EQ(SubfolderNames(""), std::vector<std::string>{"sub"});
  EXPECT_EQ(SubfolderNames("X:\\missing"), std::vector<std::string>{});
}

TEST_F(CurrentFolderTest, AFolderIsNamedByItsOwnDrive) {
  // Y: is a volume mounted inside X:'s tree.
  MapDrive('Y', x_.Host("vol"));
  ASSERT_TRUE(SetCurrentDirectory("X:\\vol\\pages"));
  EXPECT_EQ(CurrentDirectory(), "Y:\\pages");
  EXPECT_EQ(FullPathName("X:"), "X:\\");  // X: was never entered
  ASSERT_TRUE(SetCurrentDirectory("X:\\vol"));
  EXPECT_EQ(CurrentDirectory(), "Y:\\");
}

// Browsing a volume leaves nothing of the process on it, so it can be
// unmounted. A working directory on it would pin it, which the first
// umount shows.
TEST(CurrentFolderMountTest, BrowsingDoesNotPinAVolume) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  std::string dir = (fs::temp_directory_path() / "trimwell-stick-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) {
    rmdir(dir.c_str());
    GTEST_SKIP() << "cannot mount a tmpfs: " << strerror(errno);
  }
  fs::create_directories(dir + "/site/sub");
  {
    ASSERT_EQ(chdir((dir + "/site").c_str()), 0);
    EXPECT_EQ(umount2(dir.c_str(), 0), -1);
    EXPECT_EQ(errno, EBUSY);
    ASSERT_EQ(chdir("/"), 0);
  }
  MapDrive('M', dir, DriveType::RamDisk);
  std::string onC = "C:" + dir + "/site";  // the same folder through C:
  ASSERT_TRUE(SetCurrentDirectory(onC));
  EXPECT_EQ(CurrentDirectory(), "M:\\site");
  ASSERT_TRUE(SetCurrentDirectory("sub"));
  TSearchRec rec;
  EXPECT_EQ(FindFirst("..\\*.*", faDirectory, rec), 0);
  FindClose(rec);
  core::SplitPath split = core::SplitPathText("M:\\site\\*.htm");
  EXPECT_EQ(split.directory, "\\site");

  EXPECT_EQ(umount2(dir.c_str(), 0), 0) << strerror(errno);
  EXPECT_EQ(CurrentDirectory(), "M:\\site\\sub");
  rmdir(dir.c_str());
}

// A network share that does not answer: entering it, a path there, its
// label and its listing give up after the time limit.
TEST(CurrentFolderMountTest, ADeadShareCannotBeEnteredAndHangsNothing) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  test::DeadFuseMount share;
  if (!share.skip().empty()) GTEST_SKIP() << share.skip();
  const std::string& dir = share.folder();
  MapDrive('N', dir, DriveType::Remote, "", "\\\\nas\\web");
  MapShare("nas", "web", dir);
  std::string before = CurrentDirectory();

  EXPECT_FALSE(SetCurrentDirectory("N:\\site"));
  EXPECT_FALSE(SetCurrentDirectory("\\\\nas\\web\\"));
  EXPECT_EQ(CurrentDirectory(), before);
  core::SplitPath split = core::SplitPathText("N:\\site");
  EXPECT_FALSE(split.driveEnterable);
  EXPECT_EQ(split.drive, 'N');
  EXPECT_EQ(split.directory, "\\site");
  EXPECT_EQ(core::ReadVolumeLabel('N'), "");
  EXPECT_EQ(SubfolderNames("N:\\"), std::nullopt);
}

}  // namespace
}  // namespace trimwell::platform
