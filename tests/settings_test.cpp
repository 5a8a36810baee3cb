// The settings store and the private-profile routines beneath it, on INI
// files in a temporary folder mapped to a drive letter.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings_ini.h"
#include "platform/config/settings_location.h"
#include "platform/config/shipped_files.h"
#include "platform/drives/paths.h"
#include "private_mounts.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

using Names = std::vector<std::string>;

// The message of the error that the write throws, or "no error".
std::string WriteError(SettingsIni& ini, const std::string& section, const std::string& key,
                       const std::string& value) {
  try {
    ini.WriteString(section, key, value);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

class SettingsTest : public testing::Test {
 protected:
  void TearDown() override { platform::ResetDriveTable(); }

  test::TempDrive drive_{'S'};
  SettingsIni ini_{drive_.Win("settings.ini")};
};

TEST_F(SettingsTest, MissingFileSectionOrKeyReadsAsDefaultAndCreatesNothing) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no file
  } cases[] = {
      {"no file", nullptr},
      {"no section", "[Other]\r\nDirectory=C:\\x\r\n"},
      {"no key", "[Options]\r\nFileMask=*.htm\r\n[Other]\r\nDirectory=C:\\x\r\n"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file) drive_.Write("settings.ini", c.file);
    Names before = drive_.List();
    EXPECT_EQ(ini_.ReadString("Options", "Directory", ""), "");
    EXPECT_EQ(ini_.ReadString("Options", "Directory", "fallback"), "fallback");
    EXPECT_EQ(drive_.List(), before);
    if (c.file) {
      EXPECT_EQ(drive_.Read("settings.ini"), c.file);
    }
  }
}

TEST_F(SettingsTest, WritesCreateFileAndSectionThenReplaceAndAddKeys) {
  ini_.WriteString("Options", "Directory", "C:\\site");
  EXPECT_EQ(drive_.Read("settings.ini"), "[Options]\r\nDirectory=C:\\site\r\n");

  ini_.WriteString("Options", "FileMask", "*.htm;*.php");
  ini_.WriteString("options", "DIRECTORY", "C:\\other site");
  ini_.WriteString("Options", "FileMask", "");
  EXPECT_EQ(drive_.Read("settings.ini"), "[Options]\r\nDIRECTORY=C:\\other site\r\nFileMask=\r\n");
  EXPECT_EQ(ini_.ReadString("Options", "Directory", "x"), "C:\\other site");
  // An empty value reads as empty, not as the default.
  EXPECT_EQ(ini_.ReadString("Options", "FileMask", "x"), "");
  EXPECT_EQ(drive_.List(), Names{"settings.ini"});
}

TEST_F(SettingsTest, LongValueIsStoredWholeAndReadBackCutTo2047Characters) {
  std::string value(3000, 'v');
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
  ini_.WriteString("Options", "Directory", value);
  EXPECT_EQ(drive_.Read("settings.ini"), "[Options]\r\nDirectory=" + value + "\r\n");
  EXPECT_EQ(ini_.ReadString("Options", "Directory", ""), value.substr(0, 2047));

  ini_.WriteString("Options", "Directory", value.substr(0, 2047));
  EXPECT_EQ(ini_.ReadString("Options", "Directory", ""), value.substr(0, 2047));
}

// Reading trims blanks (space, tab, vertical tab, form feed) and one pair of
// enclosing quotes; values that reading would change go to disk in quotes.
TEST_F(SettingsTest, ValuesReadBackAsWrittenAndOnlyThoseThatNeedItAreQuoted) {
  const struct {
    std::string value, onDisk;
  } cases[] = {
      {"C:\\my site", "C:\\my site"},
      {"", ""},
      {" site ", "\" site \""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {" ", "\" \""},
      {"\tx", "\"\tx\""},
      {"\vx\f", "\"\vx\f\""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"'x'", "\"'x'\""},
      {"\"\"", "\"\"\"\""},
      {"'x\"", "'x\""},            // quotes that do not match are kept by reading
      {"\"", "\""},                // a lone quote encloses nothing
      {"a \"b\" c", "a \"b\" c"},  // quotes inside are no concern
      {"\" x \"", "\"\" x \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.value << "]");
    ini_.WriteString("Options", "Directory", c.value);
    EXPECT_EQ(drive_.Read("settings.ini"), "[Options]\r\nDirectory=" + c.onDisk + "\r\n");
    EXPECT_EQ(ini_.ReadString("Options", "Directory", "default"), c.value);
  }
}

// A file as Windows and a person with an editor leave it: CR LF line ends,
// comments, other sections, names in another case, blanks around names and "=".
const std::string kWindowsFile =
    "; Trimwell settings\r\n"
    "[Window]\r\n"
    "Left=10\r\n"
    "\r\n"
    "  [ options ]  \r\n"
    "  directory =  C:\\old site  \r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Unknown=keep me\r\n"
    "; about the next section\r\n"
    "\r\n"
    "[Other]\r\n"
    "FileMask=other\r\n";

TEST_F(SettingsTest, WindowsFileIsReadWithoutCaseAndOtherLinesAreKept) {
  drive_.Write("settings.ini", kWindowsFile);
  EXPECT_EQ(ini_.ReadString("Options", "Directory", ""), "C:\\old site");
  EXPECT_EQ(ini_.ReadString("OPTIONS", "unknown", ""), "keep me");
  EXPECT_EQ(ini_.ReadString("Options", "Quoted", ""), "  spaced  ");
  EXPECT_EQ(ini_.ReadString("Options", "FileMask", "none"), "none");  // only in [Other]
  EXPECT_EQ(ini_.ReadString("other", "filemask", ""), "other");

  ini_.WriteString("Options", "Directory", "D:\\new");
  ini_.WriteString("Options", "FileMask", "*.htm");
  ini_.WriteString("Options", "SubDirectories", "False");
  EXPECT_EQ(drive_.Read("settings.ini"),
            "; Trimwell settings\r\n"
            "[Window]\r\n"
            "Left=10\r\n"
            "\r\n"
            "  [ options ]  \r\n"
            "Directory=D:\\new\r\n"
            "Quoted = \"  spaced  \"\r\n"
            "Unknown=keep me\r\n"
            "FileMask=*.htm\r\n"
            "SubDirectories=False\r\n"
            "; about the next section\r\n"
            "\r\n"
            "[Other]\r\n"
            "FileMask=other\r\n");
}

TEST_F(SettingsTest, LfFileIsReadAndItsLinesKept) {
  drive_.Write("settings.ini", "\xEF\xBB\xBF[Options]\nDirectory=C:\\a\n[Next]\nKey=v");
  EXPECT_EQ(ini_.ReadString("Options", "Directory", ""), "C:\\a");
  EXPECT_EQ(ini_.ReadString("Next", "Key", ""), "v");

  ini_.WriteString("Options", "FileMask", "*.cfm");
  ini_.WriteString("Next", "Other", "w");  // after a last line without a line end
  ini_.WriteString("New", "Key", "x");
  EXPECT_EQ(drive_.Read("settings.ini"),
            "\xEF\xBB\xBF[Options]\nDirectory=C:\\a\nFileMask=*.cfm\r\n"
            "[Next]\nKey=v\r\nOther=w\r\n[New]\r\nKey=x\r\n");
}

TEST_F(SettingsTest, FailedWriteThrowsAndLeavesEverythingAsItWas) {
  const std::string kOld = "[Options]\r\nDirectory=C:\\old\r\n";
  drive_.Write("read-only.ini", kOld, 0444);  // no write bit: refused, for root as well
  drive_.Write("plain", "not a folder");
  // Beyond what is read as a settings file; rewriting it would lose its contents.
  const std::string kHuge = kOld + std::string(16 << 20, ';');
  drive_.Write("huge.ini", kHuge);
  ASSERT_EQ(mkdir(drive_.Host("folder.ini").c_str(), 0755), 0);
  platform::UnmapDrive('Q');
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"read-only file", drive_.Win("read-only.ini")},
      {"missing folder", drive_.Win("missing\\settings.ini")},
      {"folder is a file", drive_.Win("plain\\settings.ini")},
      {"path is a folder", drive_.Win("folder.ini")},
      {"unmapped drive", "Q:\\settings.ini"},
      {"file too large to read", drive_.Win("huge.ini")},
  };
  Names before = drive_.List();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsIni ini(c.path);
    EXPECT_EQ(WriteError(ini, "Options", "Directory", "C:\\new"), "Unable to write to " + c.path);
    EXPECT_EQ(drive_.List(), before);
  }
  EXPECT_EQ(drive_.Read("read-only.ini"), kOld);
  EXPECT_TRUE(drive_.Read("huge.ini") == kHuge);
  EXPECT_EQ(SettingsIni(drive_.Win("read-only.ini")).ReadString("Options", "Directory", ""),
            "C:\\old");
}

TEST_F(SettingsTest, FolderWithoutWritePermissionFailsForOrdinaryUsers) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ASSERT_EQ(chmod(drive_.root().c_str(), 0555), 0);
  std::string error = WriteError(ini_, "Options", "Directory", "C:\\new");
  chmod(drive_.root().c_str(), 0755);
  EXPECT_EQ(error, "Unable to write to " + ini_.FileName());
  EXPECT_EQ(drive_.List(), Names{});
}

// A line break would start a new line in the file, and with it a new key or
// section; names that an INI line cannot hold would be read back as others.
TEST_F(SettingsTest, TextThatWouldAddLinesOrChangeNamesIsRefused) {
  const std::string kOld = "[Options]\r\nDirectory=C:\\site\r\n";
  drive_.Write("settings.ini", kOld);
  const std::string prefix = "Unable to write to " + ini_.FileName() + ": ";
  const struct {
    const char *section, *key, *value;
  } cases[] = {
      {"Options", "Directory", "C:\\a\r\nFileMask=*.exe"},
      {"Options", "Directory", "C:\\a\nFileMask=*.exe"},
      {"Options", "Directory", "C:\\a\r[Evil]"},
      {"Opt]ions", "Directory", "v"},
      {"Options\r\n[Evil", "Directory", "v"},
      {"Options", "Directory=x", "v"},
      {"Options", "Dir\nFileMask", "v"},
      {"Options", "  ", "v"},
      {"Options", ";Directory", "v"},
      {"Options", "[Directory]", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.key << "/" << c.value);
    EXPECT_TRUE(WriteError(ini_, c.section, c.key, c.value).starts_with(prefix));
  }
  EXPECT_EQ(drive_.Read("settings.ini"), kOld);
  EXPECT_EQ(drive_.List(), Names{"settings.ini"});
  EXPECT_EQ(WriteError(ini_, "Options", "Directory", "a\nb"),
            prefix + "a setting cannot hold a line break");
  // Such names match nothing on reading.
  EXPECT_EQ(ini_.ReadString("Options", "Directory=C:\\site", "none"), "none");
  EXPECT_EQ(ini_.ReadString("Options]", "Directory", "none"), "none");
}

// The user's folder (and its missing parents) is made by the first write that
// needs it: not by creating the store, reading, or a refused write.
TEST_F(SettingsTest, UserFolderIsMadeAtTheFirstWrite) {
  SettingsIni ini(drive_.Win("config/trimwell/settings.ini"), true);
  EXPECT_EQ(ini.ReadString("Options", "Directory", "none"), "none");
  EXPECT_NE(WriteError(ini, "Options", "Directory", "a\nb"), "no error");
  EXPECT_EQ(drive_.List(), Names{});

  ini.WriteString("Options", "Directory", "C:\\site");
  EXPECT_EQ(drive_.Read("config/trimwell/settings.ini"), "[Options]\r\nDirectory=C:\\site\r\n");
  for (const char* folder : {"config", "config/trimwell"}) {
    struct stat st;
    ASSERT_EQ(stat(drive_.Host(folder).c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }

  // A file where a folder should be: the write fails and the file stays.
  drive_.Write("blocked", "mine");
  const std::string blockedFile = drive_.Win("blocked/trimwell/settings.ini");
  SettingsIni blocked(blockedFile, true);
  EXPECT_EQ(WriteError(blocked, "Options", "Directory", "C:\\site"),
            "Unable to write to " + blockedFile);
  EXPECT_EQ(drive_.Read("blocked"), "mine");
}

TEST(SettingsLocationTest, InstalledProgramsUseTheUserFolderOthersTheirOwn) {
  const std::string kBase = "/home/ann/.config";
  const std::string kUserFile = "/home/ann/.config/trimwell/settings.ini";
  const struct {
    std::string executable, base, file;
    bool userFolder;
  } cases[] = {
      {"/usr/bin/trimwell", kBase, kUserFile, true},
      {"/usr/local/bin/trimwell", kBase, kUserFile, true},
      {"/opt/trimwell/bin/trimwell", kBase, kUserFile, true},
      // Replaced while running (an upgrade): /proc/self/exe says so after the name.
      {"/usr/bin/trimwell (deleted)", kBase, kUserFile, true},
      // Folder names that only start like an install root.
      {"/usrlocal/x", kBase, "/usrlocal/settings.ini", false},
      {"/optical/x", kBase, "/optical/settings.ini", false},
      {"/home/ann/build/trimwell", kBase, "/home/ann/build/settings.ini", false},
      {"/tmp/x/trimwell", kBase, "/tmp/x/settings.ini", false},
      // Never beside an executable that cannot be told, and nowhere without a base.
      {"", kBase, kUserFile, true},
      {"/usr/bin/trimwell", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    platform::SettingsLocation location = platform::SettingsLocationFor(c.executable, c.base);
    EXPECT_EQ(location.file, c.file);
    EXPECT_EQ(location.userFolder, c.userFolder);
  }
  // An install root that links elsewhere is judged by its real path as well.
  EXPECT_TRUE(platform::SettingsLocationFor("/var/opt/trimwell/bin/trimwell", kBase,
                                            {"/usr", "/usr/local", "/opt", "/var/opt"})
                  .userFolder);
}

// The version history and the licence: beside the executable when there (the
// build tree), else in the installed prefix's documentation folder.
TEST(ShippedFilesTest, BesideTheExecutableFirstElseTheInstalledDocumentFolder) {
  test::TempDrive drive;
  std::filesystem::create_directories(drive.Host("build"));
  std::filesystem::create_directories(drive.Host("usr/bin"));
  drive.Write("build/versions.txt", "history");
  drive.Write("usr/bin/license.txt", "kept beside");
  const struct {
    std::string executable, name, file;
  } cases[] = {
      {"build/trimwell", "versions.txt", "build/versions.txt"},
      {"usr/bin/trimwell", "versions.txt", "usr/share/doc/trimwell/versions.txt"},
      // A copy beside an installed program still comes first.
      {"usr/bin/trimwell", "license.txt", "usr/bin/license.txt"},
      // Outside a "bin" folder there is no prefix to look in.
      {"build/trimwell", "license.txt", "build/license.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable + " " + c.name);
    EXPECT_EQ(platform::ShippedFileFor(drive.Host(c.executable), c.name), drive.Host(c.file));
  }
}

// Run by the test below as a copy of this program installed under /opt, and
// on its own from the build tree.
TEST(SettingsLocationTest, TheRunningTestProgramKeepsItsSettingsWhereItLives) {
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  platform::SettingsLocation location = platform::ProgramSettingsLocation();
  if (self.string().starts_with("/opt/")) {
    const char* config = getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    EXPECT_EQ(location.file,
              platform::ToWindowsPath(std::string(config) + "/trimwell/settings.ini"));
    EXPECT_TRUE(location.userFolder);
  } else {
    ASSERT_FALSE(self.string().starts_with("/usr/"));
    EXPECT_EQ(location.file,
              platform::ToWindowsPath((self.parent_path() / "settings.ini").string()));
    EXPECT_FALSE(location.userFolder);
  }
}

// A real installed copy: this program copied under /opt (a scratch /opt seen
// only in a private mount namespace) keeps its settings in the user's folder.
TEST(SettingsLocationTest, AnInstalledCopyKeepsItsSettingsInTheUsersFolder) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  ASSERT_EQ(mount("tmpfs", "/opt", "tmpfs", 0, nullptr), 0) << strerror(errno);
  std::filesystem::create_directories("/opt/trimwell/bin");
  std::filesystem::copy_file("/proc/self/exe", "/opt/trimwell/bin/trimwell_settings_tests");
  chmod("/opt/trimwell/bin/trimwell_settings_tests", 0755);
  test::TempDrive config;
  const std::string command =
      "XDG_CONFIG_HOME=" + config.root() +
      " /opt/trimwell/bin/trimwell_settings_tests"
      " --gtest_filter=SettingsLocationTest.TheRunningTestProgramKeepsItsSettingsWhereItLives"
      " >/dev/null";
  EXPECT_EQ(system(command.c_str()), 0);
  umount("/opt");
}

}  // namespace
}  // namespace trimwell
