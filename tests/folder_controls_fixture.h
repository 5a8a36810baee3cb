// A small site mapped to drive T: for the folder browsing controls' tests:
//   T:\site\a\b, T:\site\Docs, T:\site\docs, T:\site\.hidden (a hidden
//   folder), T:\site\page.htm (a file), T:\site\linked (a link to a).
// The process's current folders start afresh for each test.
#pragma once

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/drives/current_folder.h"
#include "temp_dir.h"

namespace trimwell::test {

class FolderControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const char* folder : {"site/a/b", "site/Docs", "site/docs", "site/.hidden"})
      fs::create_directories(drive.Host(folder));
    drive.Write("site/page.htm", "<p>\n");
    ASSERT_EQ(symlink("a", drive.Host("site/linked").c_str()), 0);
    platform::ResetCurrentDirectories();
  }
  void TearDown() override { platform::ResetCurrentDirectories(); }

  TempDrive drive;
};

}  // namespace trimwell::test
