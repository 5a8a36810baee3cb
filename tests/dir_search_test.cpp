// Directory search of the platform layer on real folders.
#include "platform/search/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/pseudo_file_systems.h"
#include "platform/drives/current_folder.h"
#include "platform/search/folder_read.h"
#include "search_tree.h"
#include "support/helpers.h"

namespace trimwell::platform {
namespace {

using test::OpenFds;

// Every entry that FindFirst/FindNext return for `path`, or the error.
struct Listing {
  int first = -1;
  std::vector<TSearchRec> entries;
};

Listing List(const std::string& path, int attr = faAnyFile, SearchLimit limit = SearchLimit::None) {
  Listing out;
  TSearchRec rec;
  out.first = FindFirst(path, attr, rec, limit);
  for (int r = out.first; r == 0; r = FindNext(rec)) out.entries.push_back(rec);
  FindClose(rec);
  return out;
}

std::vector<std::string> Names(const Listing& listing) {
  std::vector<std::string> names;
  for (const TSearchRec& rec : listing.entries) names.push_back(rec.Name);
  return names;
}

TEST(MatchesMaskTest, WildcardsAndCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"index.html", "*.*htm*", true},
      {"INDEX.HTM", "*.*htm*", true},
      {"index.xhtml", "*.*htm*", true},
      {"html", "*.*htm*", false},
      {"a.b.shtml", "*.*htm*", true},
      {"page.cfm", "*.cfm", true},
      {"page.cfml", "*.cfm", false},
      {"Makefile", "*.*", true},
      {".", "*.*", true},
      {"..", "*", true},
      {"a.b", "?.b", true},
      {"ab.b", "?.b", false},
      {"\xC3\xA9.b", "?.b", true},
      {"abc", "a*c", true},
      {"abcd", "a*c", false},
      {"aXbXc", "a*b*c", true},
      {"about.PHP", "*.*php*", true},
      {"a", "", false},
      {"", "*", true},
      {"x.asp", "x.asp", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST(DirSearchTest, RecordsDescribeEveryKindOfEntry) {
  test::SearchTree tree;
  tree.File("site/page.htm", "12345");
  tree.File("site/locked.htm", "x", 0444);
  tree.File("site/.hidden.htm", "x");
  tree.Folder("site/folder.htm");
  tree.Link("site/linked.htm", "folder.htm");
  tree.Link("site/dangling.htm", "nowhere");
  tree.File("site/back\\slash.htm", "x");  // cannot be named on a Windows path

  Listing listing = List(tree.Win("site/*.htm"));
  ASSERT_EQ(listing.first, 0);
  // Name order, letters without case; the name holding "\" is passed over.
  ASSERT_EQ(Names(listing), (std::vector<std::string>{".hidden.htm", "dangling.htm", "folder.htm",
                                                      "linked.htm", "locked.htm", "page.htm"}));
  const auto& e = listing.entries;
  EXPECT_EQ(e[0].Attr, faHidden | faArchive);
  EXPECT_EQ(e[1].Attr, faArchive);  // a dangling link is described by itself
  EXPECT_EQ(e[2].Attr, faDirectory);
  EXPECT_EQ(e[2].Size, 0);
  EXPECT_EQ(e[3].Attr, faDirectory);  // a link to a folder is a folder
  EXPECT_EQ(e[3].FindData.Inode, e[2].FindData.Inode);
  EXPECT_EQ(e[4].Attr, faReadOnly | faArchive);
  EXPECT_EQ(e[5].Attr, faArchive);
  EXPECT_EQ(e[5].Size, 5);
  // Links say so, dangling or not; the other entries are no links.
  std::vector<bool> links;
  for (const TSearchRec& rec : e) links.push_back(rec.FindData.IsLink);
  EXPECT_EQ(links, (std::vector<bool>{false, true, false, true, false, false}));

  // Asked for, the name holding "\" comes too, marked.
  Listing all = List(tree.Win("site/b*.htm"), faAnyFile | faUnnamable);
  ASSERT_EQ(Names(all), std::vector<std::string>{"back\\slash.htm"});
  EXPECT_EQ(all.entries[0].Attr, faUnnamable | faArchive);

  // Without the hidden and directory bits in the mask, those entries are left out.
  EXPECT_EQ(Names(List(tree.Win("site/*.htm"), 0)),
            (std::vector<std::string>{"dangling.htm", "locked.htm", "page.htm"}));
  // Limited to folders: the folder and the link to it.
  EXPECT_EQ(Names(List(tree.Win("site/*.*"), faAnyFile, SearchLimit::Directories)),
            (std::vector<std::string>{".", "..", "folder.htm", "linked.htm"}));
  EXPECT_EQ(List(tree.Win("site/page.htm"), faAnyFile, SearchLimit::Directories).first,
            kErrorFileNotFound);
}

TEST(DirSearchTest, SizeIsTheLow32BitsAndTimeIsPackedLocalTime) {
  test::SearchTree tree;
  tree.File("big", "");
  tree.File("huge", "");
  std::filesystem::resize_file(tree.Host("big"), (1ull << 32) + 5);  // sparse
  std::filesystem::resize_file(tree.Host("huge"), 0xFFFFFFFFull);
  struct tm when {};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 31;
  when.tm_isdst = -1;
  struct timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.Host("big").c_str(), times, 0), 0);

  Listing listing = List(tree.Win("*"));
  ASSERT_EQ(Names(listing), (std::vector<std::string>{".", "..", "big", "huge"}));
  EXPECT_EQ(listing.entries[2].Size, 5);
  EXPECT_EQ(listing.entries[3].Size, -1);
  uint32_t date = (41u << 9) | (6u << 5) | 15u, time = (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(static_cast<uint32_t>(listing.entries[2].Time), (date << 16) | time);
}

TEST(DirSearchTest, PlainNamesAndRelativePaths) {
  test::SearchTree tree;
  tree.File("site/Index.html");
  tree.File("site/sub/a.htm");
  // A plain name is found as written and, failing that, without case.
  EXPECT_EQ(Names(List(tree.Win("site/Index.html"))), std::vector<std::string>{"Index.html"});
  EXPECT_EQ(Names(List(tree.Win("site/INDEX.HTML"))), std::vector<std::string>{"Index.html"});
  EXPECT_EQ(Names(List(tree.Win("site"))), std::vector<std::string>{"site"});
  // A ":" past the drive is part of a name: a mirrored site's folder.
  tree.File("mirror/localhost:8080/a.htm");
  EXPECT_EQ(Names(List(tree.Win("mirror/localhost:8080"))),
            std::vector<std::string>{"localhost:8080"});
  EXPECT_EQ(Names(List(tree.Win("mirror/localhost:8080/*.htm"))),
            std::vector<std::string>{"a.htm"});

  // Relative paths are taken from the platform's current folder.
  ASSERT_TRUE(SetCurrentDirectory(tree.Win("site")));
  Listing relative = List("sub\\*.htm");
  Listing current = List("*.html");
  ResetCurrentDirectories();
  EXPECT_EQ(Names(relative), std::vector<std::string>{"a.htm"});
  EXPECT_EQ(Names(current), std::vector<std::string>{"Index.html"});
}

TEST(DirSearchTest, ErrorsLeaveNothingOpen) {
  test::SearchTree tree;
  tree.File("site/a.htm");
  tree.File("plain.txt");
  int fds = OpenFds();
  EXPECT_EQ(List(tree.Win("nope/*.*")).first, kErrorPathNotFound);
  EXPECT_EQ(List(tree.Win("plain.txt/*.*")).first, kErrorPathNotFound);
  EXPECT_EQ(List(tree.Win("site/*.php")).first, kErrorFileNotFound);
  EXPECT_EQ(List(tree.Win("site/")).first, kErrorFileNotFound);  // empty mask
  EXPECT_EQ(List("").first, kErrorFileNotFound);
  EXPECT_EQ(List("Q:\\*.*").first, kErrorInvalidName);  // no such drive
  if (geteuid() != 0) {
    tree.Folder("closed");
    chmod(tree.Host("closed").c_str(), 0);
    EXPECT_EQ(List(tree.Win("closed/*.*")).first, kErrorAccessDenied);
    chmod(tree.Host("closed").c_str(), 0755);
  }

  TSearchRec rec;
  rec.Name = "stale";
  EXPECT_EQ(FindFirst(tree.Win("site/*.php"), faAnyFile, rec), kErrorFileNotFound);
  EXPECT_EQ(rec.Name, "");  // cleared on failure
  ASSERT_EQ(FindFirst(tree.Win("site/*.htm"), faAnyFile, rec), 0);
  EXPECT_EQ(OpenFds(), fds + 1);
  EXPECT_EQ(FindNext(rec), kErrorNoMoreFiles);
  TSearchRec copy = rec;
  FindClose(rec);
  EXPECT_EQ(OpenFds(), fds);
  EXPECT_EQ(FindNext(rec), kErrorInvalidHandle);
  EXPECT_EQ(FindNext(copy), kErrorInvalidHandle);  // a copy shares the enumeration
  FindClose(rec);                                  // harmless twice
}

// A read tells whether the folder lists a link, an entry of unknown kind or
// a temporary file's name, whatever the masks keep: the sweep of stale
// temporaries does not read again a folder that lists none.
TEST(DirSearchTest, AListingTellsWhetherTheFolderMayHoldALinkOrATemporary) {
  test::SearchTree tree;
  struct Case {
    const char* folder;
    std::vector<std::string> files, links;
    bool linkOrTemporary;
  } cases[] = {
      {"plain", {"a.htm", "b.txt"}, {}, false},
      {"empty", {}, {}, false},
      {"temporary", {"a.htm", ".trimwell-new-text-0000000042.tmp"}, {}, true},
      {"temporary-alone", {".trimwell-new-text-1234567890.tmp"}, {}, true},
      // Names a temporary never has.
      {"near",
       {".trimwell-new-text-42.tmp", ".trimwell-new-text-000000004x.tmp",
        "trimwell-new-text-0000000042.tmp", ".trimwell-new-text-0000000042.tmpx"},
       {},
       false},
      {"link", {"a.htm"}, {"b.txt"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    tree.Folder(c.folder);
    for (const std::string& name : c.files) tree.File(std::string(c.folder) + "/" + name, "x");
    for (const std::string& name : c.links) tree.Link(std::string(c.folder) + "/" + name, "a.htm");
    FolderListing listing = ReadFolder(tree.Win(std::string(c.folder) + "/*.*"), {{"*.htm"}});
    ASSERT_EQ(listing.Error, 0);
    EXPECT_EQ(listing.MayHoldLinkOrTemporary, c.linkOrTemporary);
  }
  EXPECT_TRUE(ReadFolder(tree.Win("nope/*.*"), {{"*.htm"}}).MayHoldLinkOrTemporary);
}

// A folder read once gives, for each mask it was read with, the entries and
// records that FindFirst gives for that mask, and the folders that a walk
// limited to folders gets; nothing is left open, and failures are
// FindFirst's.
TEST(DirSearchTest, AListingReadOnceGivesWhatFindFirstGives) {
  test::SearchTree tree;
  tree.File("site/page.htm", "12345");
  tree.File("site/Page.HTM", "x");
  tree.File("site/locked.htm", "x", 0444);
  tree.File("site/.hidden.php", "x");
  tree.File("site/note.txt", "x");
  tree.File("site/back\\slash.htm", "x");
  tree.Folder("site/folder.htm");
  tree.Folder("site/sub");
  tree.Link("site/linked.htm", "folder.htm");
  tree.Link("site/file-link", "note.txt");
  tree.Link("site/dangling.htm", "nowhere");
  const std::vector<std::string> masks = {"*.htm", "page.htm", "PAGE.HTM", "*.*",    "*",
                                          ".",     "*.php",    "?.htm",    "nothing"};
  auto same = [](const std::vector<TSearchRec>& want, const FolderListing& listing,
                 const std::vector<uint32_t>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      TSearchRec rec = RecordOf(listing.Entries[got[i]]);
      EXPECT_EQ(rec.Name, want[i].Name);
      if (rec.Name == "." || rec.Name == "..") continue;  // never reported by a search
      EXPECT_EQ(rec.Attr, want[i].Attr) << rec.Name;
      EXPECT_EQ(rec.Size, want[i].Size) << rec.Name;
      EXPECT_EQ(rec.Time, want[i].Time) << rec.Name;
      EXPECT_EQ(rec.FindData.Inode, want[i].FindData.Inode) << rec.Name;
      EXPECT_EQ(rec.FindData.IsLink, want[i].FindData.IsLink) << rec.Name;
    }
  };
  int fds = OpenFds();
  FolderListing listing = ReadFolder(tree.Win("site/*.*"), masks);
  EXPECT_EQ(OpenFds(), fds);
  ASSERT_EQ(listing.Error, 0);
  struct stat st;
  ASSERT_EQ(stat(tree.Host("site").c_str(), &st), 0);
  EXPECT_EQ(listing.Opened.Inode, st.st_ino);
  for (size_t k = 0; k < masks.size(); ++k) {
    SCOPED_TRACE(masks[k]);
    same(List(tree.Win("site/") + masks[k], faAnyFile | faUnnamable).entries, listing,
         ListedMatches(listing, k, masks[k]));
  }
  same(List(tree.Win("site/*.*"), faAnyFile | faUnnamable, SearchLimit::Directories).entries,
       listing, ListedFolders(listing));
  // Only what a mask or the walk needs is kept: not note.txt, nor the links
  // that lead to no folder.
  std::vector<std::string> kept;
  for (const ListedEntry& entry : ReadFolder(tree.Win("site/"), {{"*.php"}}).Entries)
    kept.push_back(entry.Name);
  EXPECT_EQ(kept, (std::vector<std::string>{".", "..", ".hidden.php", "folder.htm", "linked.htm",
                                            "sub"}));

  EXPECT_EQ(ReadFolder(tree.Win("nope/*.*"), masks).Error, kErrorPathNotFound);
  EXPECT_EQ(ReadFolder("Q:\\*.*", masks).Error, kErrorInvalidName);
  EXPECT_EQ(OpenFds(), fds);
}

// LookUpEntry takes the last name as written, where FindFirst would read
// "*" and "?" as wildcards and fall back to matching without case; and an
// enumeration tells which folder it has open.
TEST(DirSearchTest, LookUpEntryAndTheFolderAnEnumerationHasOpen) {
  test::SearchTree tree;
  tree.File("we!rd/a.htm");  // the first match of the mask "we*rd"
  tree.File("we*rd/b.htm");
  tree.File("a:b/c.htm");
  tree.Link("link", "we*rd");
  TSearchRec rec;
  ASSERT_EQ(FindFirst(tree.Win("we*rd"), faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "we!rd");
  FindClose(rec);

  struct stat st;
  ASSERT_EQ(stat(tree.Host("we*rd").c_str(), &st), 0);
  ASSERT_EQ(LookUpEntry(tree.Win("we*rd"), faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "we*rd");
  EXPECT_EQ(rec.FindData.Inode, st.st_ino);
  EXPECT_FALSE(rec.FindHandle);
  ASSERT_EQ(LookUpEntry(tree.Win("link"), faAnyFile, rec), 0);
  EXPECT_EQ(rec.FindData.Inode, st.st_ino);  // described by what it points to
  EXPECT_TRUE(rec.FindData.IsLink);
  ASSERT_EQ(LookUpEntry(tree.Win("a:b"), faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "a:b");
  EXPECT_EQ(LookUpEntry(tree.Win("WE*RD"), faAnyFile, rec), kErrorFileNotFound);
  EXPECT_EQ(LookUpEntry(tree.Win("we*rd"), 0, rec), kErrorFileNotFound);  // no directory bit
  EXPECT_EQ(LookUpEntry(tree.Win(""), faAnyFile, rec), kErrorFileNotFound);
  EXPECT_EQ(LookUpEntry(tree.Win("gone/x"), faAnyFile, rec), kErrorPathNotFound);

  for (const char* folder : {"we*rd/*.*", "link/*.*"}) {
    ASSERT_EQ(FindFirst(tree.Win(folder), faAnyFile, rec), 0);
    EXPECT_EQ(OpenedFolder(rec).Inode, st.st_ino) << folder;
    FindClose(rec);
    EXPECT_EQ(OpenedFolder(rec).Inode, 0u);
  }
}

TEST(DirSearchTest, IsFolder) {
  test::SearchTree tree;
  tree.File("site/a.htm");
  tree.Link("link", "site");
  EXPECT_TRUE(IsFolder(tree.Win("site")));
  EXPECT_TRUE(IsFolder(tree.Win("site/")));
  EXPECT_TRUE(IsFolder(tree.Win("link")));
  EXPECT_TRUE(IsFolder("S:\\"));
  EXPECT_FALSE(IsFolder(tree.Win("site/a.htm")));
  EXPECT_FALSE(IsFolder(tree.Win("missing")));
  EXPECT_FALSE(IsFolder("Q:\\"));
}

TEST(PseudoFileSystemTest, KernelInterfacesAreToldFromFilesOfWork) {
  test::SearchTree tree;
  tree.Folder("site");
  const struct {
    std::string path;
    bool pseudo;
  } cases[] = {{"/proc", true},
               {"/proc/self", true},
               {"/sys", true},
               {tree.Host("site"), false},
               {"/", false}};
  for (const auto& c : cases) {
    int fd = open(c.path.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.path;
    EXPECT_EQ(IsPseudoFileSystem(fd), c.pseudo) << c.path;
    close(fd);
  }
}

}  // namespace
}  // namespace trimwell::platform
