// The file search component on real folders.
#include "core/FileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/drives/current_folder.h"
#include "platform/drives/paths.h"
#include "private_mounts.h"
#include "search_tree.h"
#include "second_user.h"
#include "support/helpers.h"

namespace trimwell {
namespace {

using Events = std::vector<std::string>;
using test::OpenFds;

const char* ReasonName(TPassOverReason reason) {
  switch (reason) {
    case TPassOverReason::Link:
      return "link";
    case TPassOverReason::Unnamable:
      return "unnamable";
    case TPassOverReason::PathTooLong:
      return "too long";
    case TPassOverReason::FolderChanged:
      return "changed";
    case TPassOverReason::LinkRefused:
      return "refused";
    case TPassOverReason::MagicLink:
      return "magic";
    case TPassOverReason::PseudoFileSystem:
      return "kernel";
    case TPassOverReason::Excluded:
      return "excluded";
  }
  return "?";
}

// Records every event of a search as "folder PATH", "file PATH", "finish",
// or the reason an entry was passed over and its path ("link PATH").
struct Recorder {
  Events events, passed;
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
    search.OnPassOver = [this](std::string fullpath, TSearchRec info, TPassOverReason reason) {
      passed.push_back(ReasonName(reason) + (" " + fullpath) + info.Name);
      events.push_back(passed.back());
    };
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
  ASSERT_TRUE(platform::SetCurrentDirectory(tree_.Win("site")));
  search_.Execute();
  Events empty = recorder_.events;
  recorder_.events.clear();
  search_.SetSearchFile("*.htm");  // no folder part: relative to the current folder
  search_.Execute();
  platform::ResetCurrentDirectories();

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
  search_.FollowLinks = true;
  search_.SetSearchFile(W("site/*.php"));
  search_.Execute();
  EXPECT_EQ(recorder_.events,
            (Events{"folder " + W("site/"), "file " + W("site/b.php"), "folder " + W("site/sub1/"),
                    "folder " + W("site/sub1/deep/"), "folder " + W("site/sub2/"), "finish"}));
}

// A link planted in the tree, to a file or a folder elsewhere (another
// temporary folder here, standing for /etc), is passed over unless links are
// followed. The starting folder may itself be a link: the user chose it.
TEST_F(FileSearchTreeTest, LinksArePassedOverUnlessFollowed) {
  test::SearchTree outside('O');
  outside.File("secret.html", "  root:x:0:0\n");
  outside.File("dir/x.htm");
  tree_.Link("site/about.html", outside.Host("secret.html"));
  tree_.Link("site/dangling.htm", "nowhere");
  tree_.Link("site/sub2/linked", outside.Host("dir"));
  tree_.Link("sitelink", "site");
  auto walk = [&](const std::string& start, bool follow) {
    auto at = [&](const std::string& rel) { return W(start + "/" + rel); };
    Events events{"folder " + at(""), "file " + at("a.htm")};
    for (const char* link : {"about.html", "dangling.htm"})
      events.push_back((follow ? "file " : "link ") + at(link));
    for (const char* rest : {"folder sub1/", "file sub1/c.html", "folder sub1/deep/",
                             "file sub1/deep/d.htm", "folder sub2/", "file sub2/e.htm"}) {
      std::string event = rest;
      size_t space = event.find(' ');
      events.push_back(event.substr(0, space + 1) + at(event.substr(space + 1)));
    }
    if (follow) {
      events.push_back("folder " + at("sub2/linked/"));
      events.push_back("file " + at("sub2/linked/x.htm"));
    } else {
      events.push_back("link " + at("sub2/linked"));
    }
    events.push_back("finish");
    return events;
  };
  struct Case {
    std::string start;
    bool follow;
  } cases[] = {{"site", false}, {"site", true}, {"sitelink", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + (c.follow ? " followed" : ""));
    Recorder recorder;
    recorder.Bind(search_);
    search_.FollowLinks = c.follow;
    search_.SetSearchFile(W(c.start + "/*.htm*"));
    search_.Execute();
    EXPECT_EQ(recorder.events, walk(c.start, c.follow));
  }
}

// Excluded names are passed over by mask, case ignored: a folder is not
// entered, a file not reported, whatever the pattern; a starting folder is
// searched whatever its name, and nothing is excluded unless asked.
TEST_F(FileSearchTreeTest, ExcludedNamesArePassedOverAndExcludedFoldersNotEntered) {
  tree_.File("site/node_modules/lib/x.htm");
  tree_.File("site/sub2/page.MIN.htm");
  struct Case {
    std::string start;
    std::vector<std::string> excludes;
    Events expected;
  } cases[] = {
      {"site",
       {"SUB1", "node_modules", "*.min.*"},
       {"folder " + W("site/"), "file " + W("site/a.htm"), "excluded " + W("site/node_modules"),
        "excluded " + W("site/sub1"), "folder " + W("site/sub2/"), "file " + W("site/sub2/e.htm"),
        "excluded " + W("site/sub2/page.MIN.htm"), "finish"}},
      {"site/sub1",
       {"sub1", "d.*"},
       {"folder " + W("site/sub1/"), "file " + W("site/sub1/c.html"),
        "folder " + W("site/sub1/deep/"), "excluded " + W("site/sub1/deep/d.htm"), "finish"}},
      {"site/node_modules",
       {},
       {"folder " + W("site/node_modules/"), "folder " + W("site/node_modules/lib/"),
        "file " + W("site/node_modules/lib/x.htm"), "finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Recorder recorder;
    recorder.Bind(search_);
    search_.ExcludeNames = c.excludes;
    search_.SetSearchFile(W(c.start + "/*.htm*"));
    search_.Execute();
    EXPECT_EQ(recorder.events, c.expected);
  }
}

// Following links, the walk judges each as the rewrite will: in a shared
// folder (mode 1777) another user's link to root's folder is passed over,
// her link to her own folder and root's own link are followed.
TEST_F(FileSearchTreeTest, FollowedLinksOfAnotherUserToWhatSheDoesNotOwnArePassedOver) {
  ASSERT_EQ(chmod(tree_.root().c_str(), 0755), 0);
  tree_.Folder("shared");
  ASSERT_EQ(chmod(tree_.Host("shared").c_str(), 01777), 0);
  tree_.File("private/x.htm");
  ASSERT_EQ(chmod(tree_.Host("private").c_str(), 0700), 0);
  const std::string shared = tree_.Host("shared/");
  ASSERT_EQ(test::AsNobody([&] {
              bool made =
                  symlink(tree_.Host("private").c_str(), (shared + "theirs").c_str()) == 0 &&
                  mkdir((shared + "mine").c_str(), 0755) == 0 &&
                  close(creat((shared + "mine/y.htm").c_str(), 0644)) == 0 &&
                  symlink("mine", (shared + "minelink").c_str()) == 0;
              return made ? 0 : 1;
            }),
            0);
  tree_.Link("shared/rootlink", tree_.Host("private"));
  recorder_.Bind(search_);
  search_.FollowLinks = true;
  search_.SetSearchFile(W("shared/*.htm"));
  search_.Execute();
  EXPECT_EQ(
      recorder_.events,
      (Events{"folder " + W("shared/"), "folder " + W("shared/mine/"),
              "file " + W("shared/mine/y.htm"), "folder " + W("shared/minelink/"),
              "file " + W("shared/minelink/y.htm"), "folder " + W("shared/rootlink/"),
              "file " + W("shared/rootlink/x.htm"), "refused " + W("shared/theirs"), "finish"}));
}

// The kind that a folder lists for its entry `name` (DT_*), as getdents gives it.
unsigned char ListedKind(const std::string& folder, const std::string& name) {
  unsigned char kind = DT_UNKNOWN;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (name == entry->d_name) kind = entry->d_type;
    closedir(dir);
  }
  return kind;
}

// A file system that lists no kinds (ext2 made without them, as some network
// and older file systems are) leaves each entry's kind open: the search
// looks at each before it takes it, and finds what it finds where kinds are
// listed. A link is passed over, not taken for a file; a folder is entered.
TEST(UnknownKindsTest, EntriesOfUnknownKindAreLookedAtBeforeTheyAreTaken) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  test::SearchTree tree;
  auto layOut = [&] {
    tree.File("site/a.htm");
    tree.File("site/sub/b.htm");
    tree.Folder("site/dir.htm");
    tree.Link("site/link.htm", "a.htm");
    tree.Link("site/outside", "/");
    ASSERT_EQ(mkfifo(tree.Host("site/pipe.htm").c_str(), 0644), 0);
  };
  auto search = [&](bool namesAndKindsOnly) {
    Recorder recorder;
    TFileSearch find;
    recorder.Bind(find);
    find.NamesAndKindsOnly = namesAndKindsOnly;
    find.SetSearchFile(tree.Win("site/*.htm"));
    find.Execute();
    return recorder.events;
  };
  layOut();
  const Events listed = search(false);
  ASSERT_EQ(listed, search(true));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "file " + tree.Win("site/sub/b.htm")), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "link " + tree.Win("site/link.htm")), 1);

  const std::string image = tree.root() + ".img";
  std::string make = "truncate -s 4M '" + image + "' && mke2fs -q -t ext2 -O ^filetype -F '" +
                     image + "' && mount -o loop,nosuid,nodev '" + image + "' '" + tree.root() +
                     "'";
  if (system(make.c_str()) != 0) {
    unlink(image.c_str());
    GTEST_SKIP() << "no ext2 file system without kinds can be mounted here";
  }
  unlink(image.c_str());  // the mount keeps it
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{tree.root()};
  layOut();
  ASSERT_EQ(ListedKind(tree.Host("site"), "sub"), DT_UNKNOWN);
  EXPECT_EQ(search(false), listed);
  EXPECT_EQ(search(true), listed);
}

// A walk never enters a kernel interface file system: not through a followed
// link to /proc (whose cwd and root links lead back into the whole machine)
// or to /sys, and not when it starts there. Nor does it follow a link
// through one of /proc's magic links, our own included, or report a link to
// a kernel file.
TEST_F(FileSearchTreeTest, KernelFileSystemsAreNeverEntered) {
  tree_.Link("site/sub2/proc", "/proc");
  tree_.Link("site/sub2/sys", "/sys");
  tree_.Link("site/sub2/root", "/proc/self/root");
  tree_.Link("site/sub2/up", "/proc/self/cwd/..");
  tree_.Link("site/sub2/exe.htm", "/proc/self/exe");
  tree_.Link("site/sub2/status.htm", "/proc/self/status");
  recorder_.Bind(search_);
  search_.OnChangeFolder = [&](std::string fullpath, TSearchRec) {
    recorder_.events.push_back("folder " + fullpath);
    if (recorder_.events.size() > 50) search_.Stop = true;  // ends a runaway walk
  };
  search_.FollowLinks = true;
  search_.SetSearchFile(W("site/sub2/*.htm"));
  search_.Execute();
  EXPECT_EQ(recorder_.events,
            (Events{"folder " + W("site/sub2/"), "file " + W("site/sub2/e.htm"),
                    "magic " + W("site/sub2/exe.htm"), "kernel " + W("site/sub2/status.htm"),
                    "folder " + W("site/sub2/proc/"), "kernel " + W("site/sub2/proc"),
                    "magic " + W("site/sub2/root"), "folder " + W("site/sub2/sys/"),
                    "kernel " + W("site/sub2/sys"), "magic " + W("site/sub2/up"), "finish"}));

  std::optional<std::string> proc = platform::ToWindowsPath("/proc");
  ASSERT_TRUE(proc);
  Recorder fromProc;
  fromProc.Bind(search_);
  search_.SetSearchFolder(*proc, "*");
  search_.Execute();
  EXPECT_EQ(fromProc.events, (Events{"folder " + *proc + "\\", "kernel " + *proc, "finish"}));
}

// A folder swapped for a link between its listing and its entering, as an
// attacker racing the search would do, is not searched: the folder opened
// is not the one listed. Nothing of the folder swapped in is reported,
// whether it has matches of its own or only sub-folders that hold them, and
// whether links are followed or not.
TEST_F(FileSearchTreeTest, AFolderSwappedForALinkAfterItsListingIsPassedOver) {
  test::SearchTree outside('O');
  outside.File("dir/x.htm");
  outside.File("dir/deeper/y.php");
  struct Case {
    const char* mask;
    bool follow;
    Events events;
  } cases[] = {
      {"*.htm*",
       false,
       {"folder " + W("site/"), "file " + W("site/a.htm"), "folder " + W("site/sub1/"),
        "changed " + W("site/sub1"), "folder " + W("site/sub2/"), "file " + W("site/sub2/e.htm"),
        "finish"}},
      {"*.htm*",
       true,
       {"folder " + W("site/"), "file " + W("site/a.htm"), "folder " + W("site/sub1/"),
        "changed " + W("site/sub1"), "folder " + W("site/sub2/"), "file " + W("site/sub2/e.htm"),
        "finish"}},
      // Nothing in the swapped folder matches: the walk's own listing notices.
      {"*.php",
       false,
       {"folder " + W("site/"), "file " + W("site/b.php"), "folder " + W("site/sub1/"),
        "changed " + W("site/sub1"), "folder " + W("site/sub2/"), "finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + (c.follow ? " followed" : ""));
    Recorder recorder;
    recorder.Bind(search_);
    search_.OnChangeFolder = [&](std::string fullpath, TSearchRec) {
      recorder.events.push_back("folder " + fullpath);
      if (fullpath != W("site/sub1/")) return;
      std::filesystem::rename(tree_.Host("site/sub1"), tree_.Host("sub1.away"));
      tree_.Link("site/sub1", outside.Host("dir"));
    };
    search_.FollowLinks = c.follow;
    search_.SetSearchFile(W("site/") + c.mask);
    search_.Execute();
    EXPECT_EQ(recorder.events, c.events);
    std::filesystem::remove(tree_.Host("site/sub1"));
    std::filesystem::rename(tree_.Host("sub1.away"), tree_.Host("site/sub1"));
  }
}

// A folder is given apart from the masks: ";", "*" and "?" in its name are
// plain characters, it is never cut, and only the masks are split.
TEST_F(FileSearchTreeTest, AFolderGivenApartIsSearchedAsNamed) {
  const std::string longName(120, 'l');
  tree_.File("site;old/a.htm");
  tree_.File("old/b.htm");  // what splitting "site;old" at ";" would search
  tree_.File("we*rd/c.htm");
  tree_.File("we!rd/d.htm");  // what the wildcard in "we*rd" would match first
  tree_.File("q?/e.htm");
  tree_.File("qq/f.htm");
  tree_.File(longName + "/" + longName + "/" + longName + "/g.htm");
  tree_.File("site/sub1/css/s.css");
  struct Case {
    std::string folder, masks;
    std::vector<std::string> found;
  } cases[] = {
      {W("site;old"), "*.htm", {W("site;old/a.htm")}},
      {W("we*rd"), "*.htm", {W("we*rd/c.htm")}},
      {W("q?") + "\\", "*.htm", {W("q?/e.htm")}},
      // More than 255 characters of folder, and masks naming a sub-folder.
      {W(longName + "/" + longName + "/" + longName),
       "*.htm;*.php",
       {W(longName + "/" + longName + "/" + longName + "/g.htm")}},
      {W("site"),
       "*.php;sub1\\*.htm*;css\\*.css",
       {W("site/b.php"), W("site/sub1/c.html"), W("site/sub1/deep/d.htm"),
        W("site/sub1/css/s.css")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    Recorder recorder;
    recorder.Bind(search_);
    search_.SetSearchFolder(c.folder, c.masks);
    search_.Execute();
    EXPECT_EQ(search_.FilesFound(), c.found);
    EXPECT_EQ(recorder.passed, Events{});
    EXPECT_EQ(search_.SearchFile(), c.masks);
  }
  // The starting folder's record is its own, not a wildcard match's.
  Recorder recorder;
  recorder.Bind(search_);
  search_.SetSearchFolder(W("we*rd"), "*.htm");
  search_.Execute();
  EXPECT_EQ(recorder.folderInfo[0].Name, "we*rd");

  search_.SetSearchFile(W("site/*.php"));
  EXPECT_FALSE(search_.SearchFolder());
}

// Names that no Windows-style path can hold, and paths longer than the
// system takes, are reported rather than passed over without a word. The
// folder at exactly the longest path is still searched.
TEST_F(FileSearchTreeTest, NamesThatNoPathCanHoldAreReported) {
  tree_.File("site/a\\b.htm");
  tree_.File("site/a\\b.txt");  // matches no mask: nothing to say
  tree_.File("site/odd\\dir/x.htm");
  // site/deep/ddd.../ddd.../fff... whose host path is the longest there is.
  std::string rel = "site/deep";
  while (platform::kMaxHostPath - 1 - tree_.Host(rel).size() > 255)
    rel += "/" + std::string(200, 'd');
  size_t last = platform::kMaxHostPath - 1 - tree_.Host(rel).size();
  std::string parent = rel, longest = rel + "/" + std::string(last, 'f');
  tree_.File(parent + "/p.htm");
  tree_.Folder(longest);
  ASSERT_EQ(tree_.Host(longest).size(), platform::kMaxHostPath);
  tree_.MakeAt(longest, "n.htm", false);
  tree_.MakeAt(longest, "z", true);
  tree_.MakeAt(parent, std::string(last + 1, 'g'), true);

  recorder_.Bind(search_);
  search_.SetSearchFile(W("site/*.htm"));
  search_.Execute();
  EXPECT_EQ(recorder_.passed,
            (Events{"unnamable " + W("site/a\\b.htm"), "too long " + W(longest + "/n.htm"),
                    "too long " + W(longest + "/z"),
                    "too long " + W(parent + "/" + std::string(last + 1, 'g')),
                    "unnamable " + W("site/odd\\dir")}));
  EXPECT_EQ(search_.FilesFound(),
            (std::vector<std::string>{W("site/a.htm"), W(parent + "/p.htm"),
                                      W("site/sub1/deep/d.htm"), W("site/sub2/e.htm")}));
  EXPECT_NE(
      std::find(recorder_.events.begin(), recorder_.events.end(), "folder " + W(longest + "/")),
      recorder_.events.end());
}

// Every event of a search in order, each record with its Name, Attr and
// Size, and each dispatch of pending messages ("pump") where it came.
// `after`, when set, is called after each event with its number, counted
// over every search that the trace runs.
struct Trace {
  Events events;
  std::function<void(TFileSearch&, size_t)> after;
  // Records hold names and kinds only: no size, no read-only bit.
  bool kindsOnly = false;

  void Run(TFileSearch& search) {
    auto note = [&](std::string event) {
      events.push_back(std::move(event));
      if (after) after(search, events.size());
    };
    auto record = [this](const std::string& path, const TSearchRec& info) {
      if (kindsOnly)
        return path + info.Name + " attr " + std::to_string(info.Attr & ~platform::faReadOnly);
      return path + info.Name + " attr " + std::to_string(info.Attr) + " size " +
             std::to_string(info.Size);
    };
    search.OnChangeFolder = [&](std::string fullpath, TSearchRec info) {
      note("folder " + record(fullpath, info));
    };
    search.OnFileFind = [&](std::string fullpath, TSearchRec info) {
      note("file " + record(fullpath, info));
    };
    search.OnPassOver = [&](std::string fullpath, TSearchRec info, TPassOverReason reason) {
      note(ReasonName(reason) + (" " + record(fullpath, info)));
    };
    search.ProcessMessages = [&] { note("pump"); };
    search.OnFinish = nullptr;
    search.Execute();
  }
};

// One search over several masks gives exactly the events of one search per
// pattern, one after the other, though it reads each folder once: the same
// order (every match of a mask before any of the next), the same records,
// the same dispatches. Also when the search is stopped, or a handler
// throws, after any event: the later patterns then only look their folder
// up and enter it.
class ManyMasksTest : public testing::Test {
 protected:
  // site/ a.htm b.php c.ASP .hidden.htm index.html/ (a folder matching a mask)
  //   sub1/ x.cfm d.htm deep/ e.php css/ s.css t.js
  //   sub2/ f.htm F.HTM  locked/ g.htm (unreadable to nobody)  empty/
  //   links: to a file, to a folder, dangling
  void SetUp() override {
    for (const char* file :
         {"site/a.htm", "site/b.php", "site/c.ASP", "site/.hidden.htm", "site/index.html/in.htm",
          "site/sub1/x.cfm", "site/sub1/d.htm", "site/sub1/deep/e.php", "site/sub1/css/s.css",
          "site/sub1/css/t.js", "site/sub2/f.htm", "site/sub2/F.HTM", "site/locked/g.htm",
          "site/css/u.css"})
      tree_.File(file, std::string(std::string(file).size(), 'x'));
    tree_.File("site/readonly.htm", "r", 0444);
    tree_.Folder("site/empty");
    tree_.Link("site/linked.php", "b.php");
    tree_.Link("site/sub2/up", "../sub1");
    tree_.Link("site/dangling.htm", "nowhere");
    ASSERT_EQ(chmod(tree_.root().c_str(), 0711), 0);
    ASSERT_EQ(chmod(tree_.Host("site/locked").c_str(), 0711), 0);  // entered, not read
  }
  void TearDown() override { platform::ResetCurrentDirectories(); }

  struct Case {
    std::string searchFile;
    bool recurse = true, followLinks = false, asNobody = false;
    std::string current = "";  // the current folder, for patterns without a folder
    bool namesAndKinds = false;
  };

  // Runs one search, or one search per pattern of `c` (its reference), as
  // user nobody where the case asks it.
  Events Run(const Case& c, bool perPattern, std::function<void(TFileSearch&, size_t)> after = {},
             bool kindsOnly = false) {
    if (!c.current.empty()) {
      EXPECT_TRUE(platform::SetCurrentDirectory(W(c.current)));
    }
    Trace trace;
    trace.after = std::move(after);
    trace.kindsOnly = kindsOnly;
    std::vector<std::string> searches{c.searchFile};
    if (perPattern) searches = SplitSearchPatterns(c.searchFile);
    if (c.asNobody) {
      EXPECT_EQ(seteuid(kNobody), 0);
    }
    try {
      for (const std::string& searchFile : searches) {
        TFileSearch search;
        search.RecurseSubFolders = c.recurse;
        search.FollowLinks = c.followLinks;
        search.NamesAndKindsOnly = c.namesAndKinds;
        search.SetSearchFile(searchFile);
        trace.Run(search);
      }
    } catch (const std::runtime_error& e) {
      trace.events.push_back(std::string("threw ") + e.what());
    }
    if (c.asNobody) {
      EXPECT_EQ(seteuid(0), 0);
    }
    return trace.events;
  }
  std::string W(const std::string& rel) const { return tree_.Win(rel); }

  static constexpr uid_t kNobody = 65534;
  test::SearchTree tree_;
};

TEST_F(ManyMasksTest, OneSearchGivesTheEventsOfOneSearchPerPattern) {
  const std::string masks = "*.*htm*;*.*asp*;*.*php*;*.cfm";
  const Case cases[] = {
      {W("site\\") + masks},
      // A later mask with a folder of its own, and the masks after it there.
      {W("site\\*.htm;sub1\\css\\*.css;*.js;..\\*.cfm")},
      {W("site\\*.htm;css\\*.css;*.php")},       // css\ at the top only, not sub1's
      {W("site\\*.htm;;*.php")},                 // an empty mask walks and finds nothing
      {W("site\\*;*.*;*.htm")},                  // "." and ".." match "*"; folders match too
      {W("site\\") + masks, false},              // the starting folder's entries only
      {W("site\\") + masks, true, true},         // links reported and entered
      {W("site\\") + masks, true, false, true},  // locked/ cannot be read
      {W("") + "*.htm;*.php"},                   // a drive's root
      {"*.htm;sub1\\*.htm;*.php", true, false, false, "site"},        // relative paths
      {"f.htm;F.htm;F.HTM;*.cfm", true, false, false, "site\\sub2"},  // plain names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.searchFile + (c.recurse ? "" : " not recursing") +
                 (c.followLinks ? " following links" : "") + (c.asNobody ? " as nobody" : ""));
    Events reference = Run(c, true);
    EXPECT_EQ(Run(c, false), reference);
    // A sanity check of the reference: it reports something, and dispatches.
    EXPECT_NE(std::find(reference.begin(), reference.end(), "pump"), reference.end());
  }
}

// A search that wants names and kinds only gives the same events, with the
// same names and kind bits, though it looks at no plain file one by one (its
// records lack the size); following links, it looks at every entry as before.
TEST_F(ManyMasksTest, NamesAndKindsOnlyGiveTheSameEventsWithoutLookingAtFiles) {
  const std::string masks = "*.*htm*;*.*asp*;*.*php*;*.cfm";
  const Case cases[] = {
      {W("site\\") + masks},
      {W("site\\*;*.*;*.htm")},
      {W("site\\") + masks, true, false, true},  // locked/ cannot be read
      {"f.htm;F.htm;F.HTM;*.cfm", true, false, false, "site\\sub2"},
      {W("site\\") + masks, true, true},  // following links
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.searchFile + (c.followLinks ? " following links" : ""));
    Case brief = c;
    brief.namesAndKinds = true;
    EXPECT_EQ(Run(brief, false, {}, true), Run(c, false, {}, true));
    if (c.followLinks)
      EXPECT_EQ(Run(brief, false), Run(c, false));
    else
      EXPECT_NE(Run(brief, false), Run(c, false));
  }
}

TEST_F(ManyMasksTest, StoppedOrThrownAtAnyEventTheSameAsOneSearchPerPattern) {
  const Case cases[] = {
      {W("site\\*.*htm*;*.*asp*;*.*php*;*.cfm")},
      {W("site\\*.htm;sub1\\*.*;*.js")},
  };
  for (const Case& c : cases) {
    size_t total = Run(c, false).size();
    for (bool throws : {false, true}) {
      for (size_t at = 1; at <= total; ++at) {
        SCOPED_TRACE(c.searchFile + (throws ? " throws at " : " stops at ") + std::to_string(at));
        auto after = [&](TFileSearch& search, size_t event) {
          if (event < at) return;
          if (throws && event == at) throw std::runtime_error("handler failed");
          search.Stop = true;
        };
        Events reference = Run(c, true, after);
        ASSERT_EQ(Run(c, false, after), reference);
      }
    }
  }
}

// What a later mask sees is the folder as the first mask's walk read it: a
// file created since is not found, one removed since is still reported
// (its record as it was read). Every match of the first mask still comes
// before any of the next, and the next search sees the folder anew.
TEST_F(ManyMasksTest, LaterMasksSeeTheFoldersAsTheFirstWalkReadThem) {
  TFileSearch search;
  Trace trace;
  trace.after = [&](TFileSearch&, size_t) {
    if (trace.events.back().rfind("file " + W("site/sub2/f.htm "), 0) != 0) return;
    tree_.File("site/new.php");
    tree_.File("site/sub1/deep/new.php");
    std::filesystem::remove(tree_.Host("site/b.php"));
  };
  search.SetSearchFile(W("site\\*.htm;*.php"));
  trace.Run(search);
  EXPECT_EQ(
      search.FilesFound(),
      (std::vector<std::string>{W("site/.hidden.htm"), W("site/a.htm"), W("site/readonly.htm"),
                                W("site/index.html/in.htm"), W("site/locked/g.htm"),
                                W("site/sub1/d.htm"), W("site/sub2/F.HTM"), W("site/sub2/f.htm"),
                                W("site/b.php"), W("site/sub1/deep/e.php")}));
  EXPECT_GT(search.PeakListingBytes(), 0u);

  trace.after = nullptr;
  trace.Run(search);
  EXPECT_EQ(search.FilesFound(),
            (std::vector<std::string>{W("site/.hidden.htm"), W("site/a.htm"),
                                      W("site/readonly.htm"), W("site/index.html/in.htm"),
                                      W("site/locked/g.htm"), W("site/sub1/d.htm"),
                                      W("site/sub2/F.HTM"), W("site/sub2/f.htm"), W("site/new.php"),
                                      W("site/sub1/deep/e.php"), W("site/sub1/deep/new.php")}));
}

// A starting folder replaced between two masks is read anew for the later
// mask: its kept listing is of another folder.
TEST_F(ManyMasksTest, AStartingFolderReplacedBetweenMasksIsReadAnew) {
  tree_.File("other/new.php");
  TFileSearch search;
  Trace trace;
  trace.after = [&](TFileSearch&, size_t) {
    if (trace.events.back().rfind("file " + W("site/a.htm "), 0) != 0) return;
    std::filesystem::rename(tree_.Host("site"), tree_.Host("site.old"));
    std::filesystem::rename(tree_.Host("other"), tree_.Host("site"));
  };
  search.RecurseSubFolders = false;
  search.SetSearchFile(W("site\\*.htm;*.php"));
  trace.Run(search);
  EXPECT_EQ(search.FilesFound(),
            (std::vector<std::string>{W("site/.hidden.htm"), W("site/a.htm"),
                                      W("site/readonly.htm"), W("site/new.php")}));
  std::filesystem::rename(tree_.Host("site"), tree_.Host("other"));
  std::filesystem::rename(tree_.Host("site.old"), tree_.Host("site"));
}

}  // namespace
}  // namespace trimwell
