// The file search component on real folders.
#include "core/FileFind.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "search_tree.h"

namespace trimwell {
namespace {

using Events = std::vector<std::string>;

int OpenFds() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Records every event of a search as "folder PATH", "file PATH" or "finish".
struct Recorder {
  Events events;
  std::vector<TSearchRec> folderInfo, fileInfo;

  void Bind(TFileSearch& search) {
    search.OnChangeFolder = [this](std::string fullpath, TSearchRec info) {
      events.push_back("folder " + fullpath);
      folderInfo.push_back(info);
    };
    search.OnFileFind = [this](std::string fullpath, TSearchRec info) {
      events.push_back("file " + fullpath + info.Name);
      fileInfo.push_back(info);
    };
    search.OnFinish = [this](TFileSearch&) { events.push_back("finish"); };
  }
};

TEST(SplitSearchPatternsTest, LaterMasksInheritTheFolderBeforeThem) {
  struct Case {
    std::string searchFile;
    std::vector<std::string> patterns;
  } cases[] = {
      {"C:\\Web\\*.*htm*;*.*asp*;*.*php*;*.cfm",
       {"C:\\Web\\*.*htm*", "C:\\Web\\*.*asp*", "C:\\Web\\*.*php*", "C:\\Web\\*.cfm"}},
      {"C:\\Web\\*.htm;css\\*.css;*.js",
       {"C:\\Web\\*.htm", "C:\\Web\\css\\*.css", "C:\\Web\\css\\*.js"}},
      {"C:\\Web\\*.htm;;*.js", {"C:\\Web\\*.htm", "C:\\Web\\", "C:\\Web\\*.js"}},
      {"C:\\Web\\*.htm;", {"C:\\Web\\*.htm"}},
      {"C:\\A\\*.htm;D:\\B\\*.htm", {"C:\\A\\*.htm", "C:\\A\\D:\\B\\*.htm"}},
      {"C:\\Web\\*.htm", {"C:\\Web\\*.htm"}},
      {"*.htm;*.php", {"*.htm", "*.php"}},
      {"C:*.htm;*.asp", {"C:*.htm", "C:*.asp"}},
      {"", {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitSearchPatterns(c.searchFile), c.patterns) << c.searchFile;
}

TEST(FileSearchTest, NewComponentAndTheLengthOfSearchFile) {
  TFileSearch search;
  EXPECT_FALSE(search.Stop);
  EXPECT_TRUE(search.RecurseSubFolders);
  EXPECT_EQ(search.SearchFile(), "");
  EXPECT_TRUE(search.FilesFound().empty());
  std::string text = "C:\\" + std::string(250, 'x') + "\\*.htm;*.php";
  search.SetSearchFile(text);
  EXPECT_EQ(search.SearchFile(), text.substr(0, 255));
}

class FileSearchTreeTest : public testing::Test {
 protected:
  // site/ a.htm b.php note.txt sub1/(c.html deep/d.htm) sub2/e.htm
  void SetUp() override {
    tree_.File("site/a.htm");
    tree_.File("site/b.php");
    tree_.File("site/note.txt");
    tree_.File("site/sub1/c.html");
    tree_.File("site/sub1/deep/d.htm");
    tree_.File("site/sub2/e.htm");
  }
  std::string W(const std::string& rel) const { return tree_.Win(rel); }

  test::SearchTree tree_;
  TFileSearch search_;
  Recorder recorder_;
};

TEST_F(FileSearchTreeTest, FolderThenItsMatchesThenEachSubFolderDepthFirstPerPattern) {
  recorder_.Bind(search_);
  search_.SetSearchFile(W("site/*.htm*;*.php"));
  search_.Execute();
  Events expected = {"folder " + W("site/"), "file " + W("site/a.htm"), "folder " + W("site/sub1/"),
                     "file " + W("site/sub1/c.html"), "folder " + W("site/sub1/deep/"),
                     "file " + W("site/sub1/deep/d.htm"), "folder " + W("site/sub2/"),
                     "file " + W("site/sub2/e.htm"),
                     // The whole tree again for the second pattern.
                     "folder " + W("site/"), "file " + W("site/b.php"), "folder " + W("site/sub1/"),
                     "folder " + W("site/sub1/deep/"), "folder " + W("site/sub2/"), "finish"};
  EXPECT_EQ(recorder_.events, expected);
  EXPECT_EQ(
      search_.FilesFound(),
      (std::vector<std::string>{W("site/a.htm"), W("site/sub1/c.html"), W("site/sub1/deep/d.htm"),
                                W("site/sub2/e.htm"), W("site/b.php")}));
  // The starting folder's record comes from its own lookup, a sub-folder's
  // from the enumeration of its parent.
  EXPECT_EQ(recorder_.folderInfo[0].Name, "site");
  EXPECT_EQ(recorder_.folderInfo[1].Name, "sub1");
  EXPECT_EQ(recorder_.folderInfo[1].Attr & platform::faDirectory, platform::faDirectory);
  EXPECT_EQ(recorder_.fileInfo[0].Name, "a.htm");
  EXPECT_FALSE(recorder_.fileInfo[0].FindHandle);  // handlers get detached copies
}

TEST_F(FileSearchTreeTest, WithoutRecursionOnlyTheStartingFolderIsSearched) {
  recorder_.Bind(search_);
  search_.RecurseSubFolders = false;
  search_.SetSearchFile(W("site/*.htm*"));
  search_.Execute();
  EXPECT_EQ(recorder_.events,
            (Events{"folder " + W("site/"), "file " + W("site/a.htm"), "finish"}));
}

TEST_F(FileSearchTreeTest, StopFromOnFileFindEndsTheSearchBeforeTheNextEntry) {
  recorder_.Bind(search_);
  search_.OnFileFind = [&](std::string fullpath, TSearchRec info) {
    recorder_.events.push_back("file " + fullpath + info.Name);
    search_.Stop = true;
  };
  search_.Stop = true;  // no effect: a search starts with Stop cleared
  search_.SetSearchFile(W("site/*.htm*;*.php"));
  search_.Execute();
  // The later pattern still looks its folder up and enters it, finding nothing.
  EXPECT_EQ(recorder_.events, (Events{"folder " + W("site/"), "file " + W("site/a.htm"),
                                      "folder " + W("site/"), "finish"}));
  EXPECT_EQ(search_.FilesFound(), std::vector<std::string>{W("site/a.htm")});
  EXPECT_TRUE(search_.Stop);
}

TEST_F(FileSearchTreeTest, StopFromTheMessageHookTakesEffectBeforeTheNextEntry) {
  // As a STOP button would: the flag is set by a handler run from the hook.
  recorder_.Bind(search_);
  int reported = 0, pumped = 0;
  search_.OnFileFind = [&](std::string, TSearchRec) { ++reported; };
  search_.ProcessMessages = [&] {
    ++pumped;
    if (reported == 2) search_.Stop = true;
  };
  search_.SetSearchFile(W("site/*.*"));
  search_.Execute();
  EXPECT_EQ(reported, 2);
  EXPECT_GT(pumped, 0);
  EXPECT_EQ(recorder_.events.back(), "finish");
}

TEST_F(FileSearchTreeTest, EmptySearchFileWalksTheCurrentFolderAndReportsNoEntry) {
  recorder_.Bind(search_);
  std::string saved = std::filesystem::current_path();
  ASSERT_EQ(chdir(tree_.Host("site").c_str()), 0);
  search_.Execute();
  Events empty = recorder_.events;
  recorder_.events.clear();
  search_.SetSearchFile("*.htm");  // no folder part: relative to the current folder
  search_.Execute();
  ASSERT_EQ(chdir(saved.c_str()), 0);

  EXPECT_EQ(empty,
            (Events{"folder ", "folder sub1\\", "folder sub1\\deep\\", "folder sub2\\", "finish"}));
  EXPECT_EQ(recorder_.folderInfo[0].Name, "");  // nothing to look up
  EXPECT_EQ(search_.FilesFound(),
            (std::vector<std::string>{"a.htm", "sub1\\deep\\d.htm", "sub2\\e.htm"}));
}

TEST_F(FileSearchTreeTest, HiddenEntriesAndFoldersNamedLikeAMatchAreReported) {
  tree_.File("site/.draft.htm");
  tree_.File("site/folder.html/inner.htm");
  recorder_.Bind(search_);
  search_.RecurseSubFolders = false;
  search_.SetSearchFile(W("site/*.*htm*"));
  search_.Execute();
  EXPECT_EQ(search_.FilesFound(), (std::vector<std::string>{W("site/.draft.htm"), W("site/a.htm"),
                                                            W("site/folder.html")}));
  EXPECT_EQ(recorder_.fileInfo[0].Attr & platform::faHidden, platform::faHidden);
  EXPECT_EQ(recorder_.fileInfo[2].Attr & platform::faDirectory, platform::faDirectory);
}

TEST_F(FileSearchTreeTest, StarDotStarReportsEveryEntryButTheDotEntries) {
  recorder_.Bind(search_);
  search_.RecurseSubFolders = false;
  search_.SetSearchFile(W("site/*.*"));
  search_.Execute();
  EXPECT_EQ(search_.FilesFound(),
            (std::vector<std::string>{W("site/a.htm"), W("site/b.php"), W("site/note.txt"),
                                      W("site/sub1"), W("site/sub2")}));
}

TEST_F(FileSearchTreeTest, NoHandlerMeansNothingCollected) {
  search_.SetSearchFile(W("site/*.htm"));
  search_.Execute();
  EXPECT_TRUE(search_.FilesFound().empty());
}

TEST_F(FileSearchTreeTest, AMissingFolderIsEnteredWithAnEmptyRecordAndFindsNothing) {
  recorder_.Bind(search_);
  search_.SetSearchFile(W("gone/*.htm"));
  search_.Execute();
  EXPECT_EQ(recorder_.events, (Events{"folder " + W("gone/"), "finish"}));
  EXPECT_EQ(recorder_.folderInfo[0].Name, "");
}

TEST_F(FileSearchTreeTest, AHandlerThatThrowsEndsTheSearchWithEveryEnumerationClosed) {
  recorder_.Bind(search_);
  search_.OnFileFind = [&](std::string fullpath, TSearchRec info) {
    recorder_.events.push_back("file " + fullpath + info.Name);
    if (info.Name == "d.htm") throw std::runtime_error("disk on fire");
  };
  search_.SetSearchFile(W("site/*.htm*"));
  int fds = OpenFds();
  EXPECT_THROW(search_.Execute(), std::runtime_error);
  EXPECT_EQ(OpenFds(), fds);  // three levels of enumerations were open
  EXPECT_EQ(recorder_.events.back(), "file " + W("site/sub1/deep/d.htm"));  // and no finish

  // The component is usable again afterwards.
  search_.OnFileFind = nullptr;
  recorder_.events.clear();
  search_.Execute();
  EXPECT_EQ(recorder_.events.back(), "finish");
}

TEST_F(FileSearchTreeTest, ALinkBackUpTheTreeIsNotFollowedRoundAgain) {
  tree_.Link("site/sub1/up", "..");
  tree_.Link("site/sub2/top", "../../site");
  recorder_.Bind(search_);
  search_.OnChangeFolder = [&](std::string fullpath, TSearchRec) {
    recorder_.events.push_back("folder " + fullpath);
    if (recorder_.events.size() > 50) search_.Stop = true;  // ends a runaway walk
  };
  search_.SetSearchFile(W("site/*.php"));
  search_.Execute();
  EXPECT_EQ(recorder_.events,
            (Events{"folder " + W("site/"), "file " + W("site/b.php"), "folder " + W("site/sub1/"),
                    "folder " + W("site/sub1/deep/"), "folder " + W("site/sub2/"), "finish"}));
}

}  // namespace
}  // namespace trimwell
