// Windows-style paths mapped onto host folders through the drive table.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "temp_dir.h"

namespace trimwell::platform {
namespace {

class PathsTest : public testing::Test {
 protected:
  void TearDown() override { ResetDriveTable(); }

  test::TempDrive drive_{'X'};
  const std::string root_ = drive_.root();
};

TEST_F(PathsTest, DefaultTableMapsCToHostRoot) {
  std::optional<Drive> c = FindDrive('c');
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hostRoot, "/");
  EXPECT_EQ(ToHostPath("C:\\etc\\hosts"), "/etc/hosts");
  EXPECT_EQ(ToHostPath("c:/"), "/");
  EXPECT_EQ(ToWindowsPath("/etc/hosts"), "C:\\etc\\hosts");
}

TEST_F(PathsTest, DrivePathsResolveInsideTheDriveRoot) {
  const struct {
    const char* path;
    std::string host;
  } cases[] = {
      {"X:\\a\\b", root_ + "/a/b"},    {"x:/a/b.htm", root_ + "/a/b.htm"},
      {"X:\\a/b\\", root_ + "/a/b"},   {"X:\\a\\.\\\\b", root_ + "/a/b"},
      {"X:\\a\\..\\b", root_ + "/b"},  {"X:\\..\\..\\..\\etc\\passwd", root_ + "/etc/passwd"},
      {"X:\\a\\..\\..", root_},        {"X:\\", root_},
      {"pages\\a.htm", "pages/a.htm"},  // relative paths stay relative
  };
  for (const auto& c : cases) EXPECT_EQ(ToHostPath(c.path), c.host) << c.path;
}

TEST_F(PathsTest, SharesMapCaseInsensitively) {
  MapShare("Server", "Web", root_);
  const struct {
    const char* path;
    std::optional<std::string> host;
  } cases[] = {
      {"\\\\server\\WEB\\d\\f.htm", root_ + "/d/f.htm"},
      {"//SERVER/web/../../x.htm", root_ + "/x.htm"},
      {"\\\\server\\web", root_},
      {"\\\\server\\other\\f.htm", std::nullopt},
      {"\\\\server", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHostPath(c.path), c.host) << c.path;
}

TEST_F(PathsTest, UnmappedDriveHasNoHostPath) {
  UnmapDrive('Q');
  EXPECT_EQ(ToHostPath("Q:\\a.htm"), std::nullopt);
  UnmapDrive('x');
  EXPECT_EQ(ToHostPath("X:\\a.htm"), std::nullopt);
}

TEST_F(PathsTest, WindowsPathUsesTheDriveWithTheLongestRoot) {
  // The deeper root is on the later letter, so the first match is not enough.
  MapDrive('Y', root_ + "/sub/");
  MapShare("server", "deep", root_ + "/sub/deeper");
  const struct {
    std::string host;
    std::optional<std::string> windows;
  } cases[] = {
      {root_ + "/f.htm", "X:\\f.htm"},
      {root_, "X:\\"},
      {root_ + "/sub/f.htm", "Y:\\f.htm"},
      {root_ + "/sub/../f.htm", "X:\\f.htm"},
      {root_ + "/subway/f.htm", "X:\\subway\\f.htm"},
      {root_ + "/sub/deeper/f.htm", "\\\\server\\deep\\f.htm"},
      {root_ + "/a\\b.htm", std::nullopt},  // no Windows name holds a backslash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWindowsPath(c.host), c.windows) << c.host;
    if (c.windows) {
      EXPECT_EQ(ToHostPath(*c.windows), ToHostPath(c.host).value()) << c.host;
    }
  }
}

}  // namespace
}  // namespace trimwell::platform
