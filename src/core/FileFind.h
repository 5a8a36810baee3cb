// TFileSearch: searches a folder, and optionally every folder below it, for
// the entries that match a list of wildcard masks. It reports each folder as
// it enters it and each matching entry through events, and collects the
// paths of the reported entries in FilesFound. A search runs synchronously
// in Execute; between entries it calls ProcessMessages, so that a window can
// stay responsive and a button can end the search by setting Stop.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/listing_cache.h"
#include "platform/search/dir_search.h"
#include "platform/search/folder_read.h"

namespace trimwell {

using platform::TSearchRec;

// Raised for a matching entry: `fullpath` is the folder that holds it,
// ending with its separator; the entry's path is fullpath + info.Name.
using TFindFileEvent = std::function<void(std::string fullpath, TSearchRec info)>;
// Raised for a folder as the search enters it: `fullpath` is the folder,
// ending with its separator, and `info` is the folder's own record.
using TChangeFolderEvent = std::function<void(std::string fullpath, TSearchRec info)>;

// Why the search passed over an entry that it would otherwise have reported
// or entered.
enum class TPassOverReason {
  Link,  // a symbolic link, and FollowLinks is off
  // A symbolic link that FollowLinks would follow, but that belongs to another
  // user than the one running the search, root, or the owner of its target.
  LinkRefused,
  // A symbolic link that leads through one of the kernel's magic links
  // (/proc/self/root, /proc/<pid>/cwd and the like), which jump to anywhere on
  // the machine: never followed, whoever owns it.
  MagicLink,
  Unnamable,      // the name holds a "\", which no Windows-style path can name
  PathTooLong,    // the entry's host path is longer than the system takes
  FolderChanged,  // the folder was replaced between its listing and its opening
  // A folder on a kernel interface file system (proc, sysfs and the like),
  // also when a followed link leads there: never searched; and a followed
  // link to a file there: never reported.
  PseudoFileSystem,
  // A name that matches one of ExcludeNames: a file not reported, a folder
  // not entered.
  Excluded,
};
// Raised for an entry passed over: `fullpath` is the folder that holds it,
// ending with its separator, and info.Name the entry's name as the host has
// it. An entry may be passed over more than once: by the file pass and by
// the folder walk, and once per pattern.
using TPassOverEvent =
    std::function<void(std::string fullpath, TSearchRec info, TPassOverReason reason)>;
// Raised for each read of a folder from disk, with what was read (a listing
// kept for later patterns is not raised again).
using TFolderReadEvent = std::function<void(const platform::FolderListing& listing)>;

// Splits a search pattern list ("C:\Web\*.htm;*.php;css\*.css") into
// patterns of a folder part and one mask each. Every later mask is appended
// to the folder part of the pattern before it, so "C:\Web\*.htm;css\*.css;
// *.js" gives C:\Web\*.htm, C:\Web\css\*.css and C:\Web\css\*.js.
std::vector<std::string> SplitSearchPatterns(const std::string& searchFile);

// Whether a search for `masks` (as SetSearchFolder takes them) would report
// an entry named `name`: one of the masks, without its folder part, matches
// it. A mask that is only a folder part matches nothing.
bool NameMatchesMasks(const std::string& name, const std::string& masks);

class TFileSearch {
 public:
  static constexpr size_t kMaxSearchFile = 255;

  // Ends a running search at its next test when set. Cleared when a search
  // starts, so setting it before Execute has no effect.
  bool Stop = false;
  // Whether the search descends into the folders below the starting folder.
  bool RecurseSubFolders = true;
  // Whether symbolic links are reported and entered. Off, a link is passed
  // over (reported through OnPassOver) as find and grep -r do, so that a link
  // planted in the searched tree cannot lead the search out of it. The
  // starting folder itself may be a link either way. On, a link back to a
  // folder that the walk is inside is not entered again, and a link that the
  // rewrite would refuse (another user's, to what she does not own) is
  // passed over.
  bool FollowLinks = false;
  // Whether the handlers need of a reported file only its name and whether
  // it is a folder. Set, the search looks at no entry whose kind the folder
  // lists, other than a folder or a link: the record of a plain file holds
  // its name and kind bits only (no time, size, read-only bit or identity).
  // Without effect with FollowLinks, which checks every link's owner.
  bool NamesAndKindsOnly = false;
  // Name masks ("node_modules", "*.min.*": "*" and "?" as in the search
  // masks, ASCII case ignored) of the files and folders met in the search
  // that are passed over. The starting folder is searched whatever its name.
  // None by default.
  std::vector<std::string> ExcludeNames;
  TFindFileEvent OnFileFind;
  TChangeFolderEvent OnChangeFolder;
  TPassOverEvent OnPassOver;
  TFolderReadEvent OnFolderRead;
  // Raised once when a search is over, also after an early stop; not when a
  // handler threw.
  std::function<void(TFileSearch& Sender)> OnFinish;
  // Lets pending window events through; called after every entry. Unset, it
  // does nothing.
  std::function<void()> ProcessMessages;

  // The pattern list; text longer than 255 characters is cut there. Setting
  // it drops a folder set by SetSearchFolder.
  const std::string& SearchFile() const { return searchFile_; }
  void SetSearchFile(const std::string& text) {
    searchFolder_.reset();
    searchFile_ = text.substr(0, kMaxSearchFile);
  }
  // Searches `folder` for `masks`. The folder is taken whole: never cut,
  // never split, and ";", "*" and "?" in it are plain characters. Only the
  // masks are split at ";" (cut at 255 characters first, as SearchFile); a
  // mask may name a sub-folder as in SearchFile ("*.htm;css\*.css"). An
  // empty folder is the process's current folder. SearchFile then holds
  // the masks.
  void SetSearchFolder(const std::string& folder, const std::string& masks) {
    searchFolder_ = folder;
    searchFile_ = masks.substr(0, kMaxSearchFile);
  }
  // The folder set by SetSearchFolder; none after SetSearchFile.
  const std::optional<std::string>& SearchFolder() const { return searchFolder_; }

  // The path of every entry reported through OnFileFind in the latest
  // search, in the order reported. Empty when no OnFileFind is bound, or
  // when CollectFilesFound is off.
  const std::vector<std::string>& FilesFound() const { return filesFound_; }
  // Whether FilesFound is filled. A caller that keeps the matches its own
  // way turns it off, and the search then holds no path per match.
  bool CollectFilesFound = true;

  // Runs one search over SearchFolder and SearchFile. An exception from a
  // handler ends the search at once, with every enumeration closed, and
  // passes to the caller.
  //
  // Each folder is read from disk once per search: the first pattern that
  // walks it keeps its listing (the sub-folders and the entries that the
  // later patterns of the same folder will report, with their records) for
  // those patterns, which take the folder's names and records from it as the
  // first walk read them. A later pattern therefore sees the folder as it was
  // when the first walk entered it: an entry created since is not found, one
  // removed since is still reported. A folder whose identity has changed
  // since (replaced, or not readable at first) is read again. The listings
  // go when the search ends.
  void Execute();

  // The most memory that kept folder listings held at once in the latest
  // search, in bytes (the listings' own storage, not the allocator's
  // overhead).
  size_t PeakListingBytes() const { return peakListingBytes_; }

 private:
  struct Run;

  void SearchPattern(size_t index);
  void WalkFolder(const std::string& folder, const TSearchRec& info, size_t room, KeptSlot& slot);
  KeptFolder* Listing(const std::string& folder, const TSearchRec& info, KeptSlot& slot);
  bool IsListedFolder(const platform::TFindData& opened, const std::string& folder,
                      const TSearchRec& info);
  bool IsSearchable(const platform::FolderListing& listing, const std::string& folder,
                    const TSearchRec& info);
  platform::FolderListing ReadFolder(const std::string& path, std::span<const std::string> masks);
  bool IsExcluded(const std::string& name) const;
  bool PassesOver(const std::string& folder, const platform::ListedEntry& entry, size_t room);
  platform::EntryDetail Detail() const {
    return NamesAndKindsOnly && !FollowLinks ? platform::EntryDetail::NameAndKind
                                             : platform::EntryDetail::Whole;
  }
  void Dispatch() {
    if (ProcessMessages) ProcessMessages();
  }

  std::optional<std::string> searchFolder_;
  std::string searchFile_;
  std::vector<std::string> filesFound_;
  // The folders that the walk is inside, by identity: a folder reached again
  // through a symbolic link to one of them is not entered a second time.
  std::vector<platform::TFindData> walkChain_;
  // The running search's patterns and kept listings; null when idle.
  Run* run_ = nullptr;
  size_t peakListingBytes_ = 0;
};

}  // namespace trimwell
