// Windows-style paths mapped onto host folders through the drive table.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/drives/current_folder.h"
#include "platform/drives/paths.h"
#include "second_user.h"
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
      {"X:\\a\\b", root_ + "/a/b"},   {"x:/a/b.htm", root_ + "/a/b.htm"},
      {"X:\\a/b\\", root_ + "/a/b"},  {"X:\\a\\.\\\\b", root_ + "/a/b"},
      {"X:\\a\\..\\b", root_ + "/b"}, {"X:\\..\\..\\..\\etc\\passwd", root_ + "/etc/passwd"},
      {"X:\\a\\..\\..", root_},       {"X:\\", root_},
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

// Host paths mean what the kernel means by them: with web/link pointing to
// ../real/sub, web/link/../page.html is real/page.html, as cat shows. A link
// stays in the path unless a later ".." takes it back, so the rewrite judges
// it again; the last name is kept as given, so a named link stays the link
// and a name that does not exist yet still converts.
TEST_F(PathsTest, HostPathsResolveByTheKernelAndKeepTheirLinks) {
  namespace fs = std::filesystem;
  fs::create_directories(root_ + "/real/sub");
  fs::create_directories(root_ + "/web");
  fs::create_directories(root_ + "/odd\\name");
  drive_.Write("real/page.html", "real");
  drive_.Write("web/page.html", "web");
  fs::create_symlink("../real/sub", root_ + "/web/link");
  fs::create_symlink("link", root_ + "/web/chain");  // a link to a link
  fs::create_symlink("../odd\\name", root_ + "/web/odd");
  const struct {
    std::string host;
    std::optional<std::string> windows;
  } cases[] = {
      {"web/link/../page.html", "X:\\real\\page.html"},
      {"web/link", "X:\\web\\link"},  // the link itself
      {"web/link/", "X:\\web\\link"},
      {"web/link/.", "X:\\web\\link"},
      {"web/link/..", "X:\\real"},
      {"web/./link/../../web/page.html", "X:\\web\\page.html"},
      {"web/link/new.html", "X:\\web\\link\\new.html"},   // not made yet
      {"web/chain/../page.html", "X:\\real\\page.html"},  // both links undone
      {"web/chain/./x.html", "X:\\web\\chain\\x.html"},
      // The folder part exists only so far: from there on it is kept as written.
      {"web/link/gone/../x.html", "X:\\web\\link\\x.html"},
      {"web/gone/../page.html", "X:\\web\\page.html"},
      {"web/odd/x.html", "X:\\web\\odd\\x.html"},  // the link hides a name holding "\"
  };
  for (const auto& c : cases) EXPECT_EQ(ToWindowsPath(root_ + "/" + c.host), c.windows) << c.host;

  // Relative host paths (a command line's) against the host working
  // directory, which the platform's current folder leaves alone.
  std::string saved = fs::current_path();
  ASSERT_EQ(chdir((root_ + "/web/link").c_str()), 0);
  ResetCurrentDirectories();  // the current folder starts as the working directory
  std::string start = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory("X:\\web"));
  std::optional<std::string> relative = ToWindowsPath("../page.html");
  std::string host = fs::current_path();
  ASSERT_EQ(chdir(saved.c_str()), 0);
  ResetCurrentDirectories();
  EXPECT_EQ(relative, "X:\\real\\page.html");
  EXPECT_EQ(host, root_ + "/real/sub");
  EXPECT_EQ(start, "X:\\real\\sub");
}

// In a shared folder (mode 1777) another user's link to root's folder is
// judged as the walk meets it, before a later ".." could take it back, and
// the refusal names the link. Her link to her own folder, and root's own
// link, are followed and stay in the path.
TEST_F(PathsTest, AnotherUsersLinkInTheFolderPartIsRefused) {
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root_ + "/shared").c_str(), 01777), 0);
  ASSERT_EQ(chmod((root_ + "/shared").c_str(), 01777), 0);
  ASSERT_EQ(mkdir((root_ + "/private").c_str(), 0700), 0);
  drive_.Write("private/s.html", "secret", 0600);
  const std::string shared = root_ + "/shared/";
  ASSERT_EQ(test::AsNobody([&] {
              bool made =
                  symlink((root_ + "/private").c_str(), (shared + "dirlink").c_str()) == 0 &&
                  mkdir((shared + "mine").c_str(), 0755) == 0 &&
                  symlink("mine", (shared + "minelink").c_str()) == 0;
              return made ? 0 : 1;
            }),
            0);
  ASSERT_EQ(symlink((root_ + "/private").c_str(), (shared + "rootlink").c_str()), 0);

  for (const char* refused :
       {"dirlink/s.html", "dirlink/.", "dirlink/sub/../s.html", "dirlink/../shared/mine/x.html"}) {
    SCOPED_TRACE(refused);
    IoError error;
    EXPECT_EQ(ToWindowsPath(shared + refused, error), std::nullopt);
    EXPECT_EQ(error.code, EPERM);
    EXPECT_NE(error.message.find("\"" + shared + "dirlink\""), std::string::npos) << error.message;
  }
  const struct {
    const char* host;
    const char* windows;
  } allowed[] = {
      {"dirlink", "X:\\shared\\dirlink"},  // named itself: the rewrite judges it
      {"minelink/x.html", "X:\\shared\\minelink\\x.html"},
      {"rootlink/s.html", "X:\\shared\\rootlink\\s.html"},
      {"rootlink/..", "X:\\"},
  };
  for (const auto& c : allowed) EXPECT_EQ(ToWindowsPath(shared + c.host), c.windows) << c.host;
}

}  // namespace
}  // namespace trimwell::platform
