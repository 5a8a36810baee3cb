#include "core/FileFind.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/drives/paths.h"

namespace trimwell {
namespace {

using platform::faAnyFile;
using platform::faUnnamable;
using platform::ListedEntry;
using platform::TFindData;

// The folder part of a search pattern: up to and including the last "\" or
// ":"; 0 when there is neither. (The directory search cuts its own paths at
// "/" too, and at a ":" only as a drive's: SearchFolderLength.)
size_t PatternFolderLength(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? 0 : cut + 1;
}

bool Known(const TFindData& id) {
  return id.Device != 0 || id.Inode != 0;
}

bool SameEntry(const TFindData& a, const TFindData& b) {
  return a.Device == b.Device && a.Inode == b.Inode;
}

// The folder that holds `folder`: "C:\Web\sub\" is in "C:\Web\".
std::string ParentOf(const std::string& folder) {
  std::string inner = folder.substr(0, folder.empty() ? 0 : folder.size() - 1);
  return inner.substr(0, PatternFolderLength(inner));
}

// How long a name in `folder` may be for its host path to fit what the
// system takes: the room left after the folder's own host path, measured
// with a one-character name after it. A sub-folder's host path is its
// folder's with "/" and its name added, so its room follows from its
// folder's (RoomBelow).
size_t RoomForNames(const std::string& folder) {
  std::optional<std::string> host = platform::ToHostPath(folder + "x");
  if (!host || host->size() - 1 > platform::kMaxHostPath) return 0;
  return platform::kMaxHostPath - (host->size() - 1);
}

size_t RoomBelow(size_t room, const std::string& name) {
  return room > name.size() ? room - name.size() - 1 : 0;
}

// A copy of a record for a handler or a sub-folder: the entry's data without
// the enumeration, so nobody can advance or keep open the search's own.
TSearchRec Detached(const TSearchRec& rec) {
  TSearchRec copy;
  copy.Time = rec.Time;
  copy.Size = rec.Size;
  copy.Attr = rec.Attr;
  copy.Name = rec.Name;
  copy.ExcludeAttr = rec.ExcludeAttr;
  copy.FindData = rec.FindData;
  return copy;
}

}  // namespace

std::vector<std::string> SplitSearchPatterns(const std::string& searchFile) {
  std::vector<std::string> patterns;
  size_t semicolon = searchFile.find(';');
  if (semicolon == std::string::npos) {
    patterns.push_back(searchFile);
    return patterns;
  }
  std::string running = searchFile.substr(0, semicolon);
  std::string rest = searchFile.substr(semicolon + 1);
  patterns.push_back(running);
  while (!rest.empty()) {
    running.resize(PatternFolderLength(running));
    semicolon = rest.find(';');
    if (semicolon != std::string::npos) {
      running += rest.substr(0, semicolon);
      rest.erase(0, semicolon + 1);
    } else {
      running += rest;
      rest.clear();
    }
    patterns.push_back(running);
  }
  return patterns;
}

bool NameMatchesMasks(const std::string& name, const std::string& masks) {
  for (const std::string& pattern :
       SplitSearchPatterns(masks.substr(0, TFileSearch::kMaxSearchFile))) {
    std::string mask = pattern.substr(PatternFolderLength(pattern));
    if (!mask.empty() && platform::MatchesMask(name, mask)) return true;
  }
  return false;
}

// The state of one Execute: its patterns and the listings kept so far.
struct TFileSearch::Run {
  struct Pattern {
    std::string folder, mask;
    // The host folder it starts in, as the search began: the patterns that
    // start in the same folder form a group, which shares its listings.
    std::optional<std::string> host;
    size_t group = 0;
    size_t maskIndex = 0;  // of its mask among the group's masks
  };
  std::vector<Pattern> patterns;
  // By group: the masks of its patterns, in pattern order. A folder read for
  // a pattern keeps what they match.
  std::vector<std::vector<std::string>> groupMasks;
  size_t current = 0;
  // The patterns that a folder read now serves: the current one and the
  // later ones of its group.
  std::vector<bool> serves;
  ListingCache cache;

  explicit Run(size_t& peakBytes) : cache(peakBytes) {}

  void Add(std::string folder, std::string mask) {
    std::optional<std::string> host = platform::ToHostPath(folder + "x");
    size_t group = groupMasks.size();
    for (const Pattern& p : patterns)
      if (host && p.host == host) group = p.group;
    if (group == groupMasks.size()) groupMasks.emplace_back();
    patterns.push_back({std::move(folder), mask, host, group, groupMasks[group].size()});
    groupMasks[group].push_back(std::move(mask));
  }
  const Pattern& Current() const { return patterns[current]; }
  std::span<const std::string> Keep() const { return groupMasks[Current().group]; }
  bool Matches(const ListedEntry& entry, size_t pattern) const {
    return platform::ListedMatch(entry, patterns[pattern].maskIndex, patterns[pattern].mask);
  }

  bool ServesLater(const KeptSlot& slot) const { return ListingCache::ServesLater(slot, current); }
  // After the current pattern's file pass: only the folders and what the
  // later patterns report stay.
  void Prune(KeptFolder& kept) {
    cache.Prune(kept, current, [this](const ListedEntry& entry, size_t pattern) {
      return Matches(entry, pattern);
    });
  }
};

void TFileSearch::Execute() {
  Stop = false;
  filesFound_.clear();
  peakListingBytes_ = 0;
  // A folder given apart is taken whole; only the masks are split.
  std::string base = searchFolder_.value_or(std::string());
  if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':')
    base += '\\';
  {
    Run run(peakListingBytes_);
    for (const std::string& pattern : SplitSearchPatterns(searchFile_)) {
      size_t cut = PatternFolderLength(pattern);
      run.Add(base + pattern.substr(0, cut), pattern.substr(cut));
    }
    // A handler may run another search on this component; this one goes on after it.
    struct Current {
      TFileSearch& search;
      Run* outer;
      ~Current() { search.run_ = outer; }
    } current{*this, run_};
    run_ = &run;
    for (size_t i = 0; i < run.patterns.size(); ++i) SearchPattern(i);
  }  // the kept listings go here
  if (OnFinish) OnFinish(*this);
}

void TFileSearch::SearchPattern(size_t index) {
  Run& run = *run_;
  run.current = index;
  const Run::Pattern& pattern = run.Current();
  run.serves.assign(run.patterns.size(), false);
  for (size_t j = index; j < run.patterns.size(); ++j)
    run.serves[j] = run.patterns[j].group == pattern.group;
  const std::string& folder = pattern.folder;
  // The starting folder's own record, looked up by its path without the
  // final separator, its name as written. The result is not needed: a
  // folder that is not found gets an empty record, and the walk runs all
  // the same.
  TSearchRec info;
  platform::LookUpEntry(folder.substr(0, folder.empty() ? 0 : folder.size() - 1), faAnyFile, info);
  walkChain_.clear();
  if (Known(info.FindData)) walkChain_.push_back(info.FindData);
  // Where the folder is now: a handler may have changed the current folder.
  std::optional<std::string> host = platform::ToHostPath(folder + "x");
  KeptSlot unkept;
  KeptSlot& slot = host ? run.cache.Root(*host) : unkept;
  WalkFolder(folder, info, RoomForNames(folder), slot);
  if (!run.ServesLater(slot)) run.cache.Drop(slot);
}

// The kept listing of `folder` for the current pattern: the one in `slot`
// when it holds the current pattern's matches and is still of the folder
// that `info` describes, else the folder read now.
KeptFolder* TFileSearch::Listing(const std::string& folder, const TSearchRec& info,
                                 KeptSlot& slot) {
  Run& run = *run_;
  if (slot && slot->serves[run.current] &&
      (!Known(info.FindData) || SameEntry(slot->listing.Opened, info.FindData)))
    return slot.get();
  run.cache.Drop(slot);
  return &run.cache.Keep(slot, ReadFolder(folder + "*.*", run.Keep()), run.serves);
}

void TFileSearch::WalkFolder(const std::string& folder, const TSearchRec& info, size_t room,
                             KeptSlot& slot) {
  const Run::Pattern& pattern = run_->Current();
  if (OnChangeFolder) OnChangeFolder(folder, Detached(info));
  // One read serves the file pass and the walk, and the later patterns,
  // when the platform reads this very folder for each of them.
  KeptFolder* kept = platform::SearchFolderLength(folder + "*.*") == folder.size()
                         ? Listing(folder, info, slot)
                         : nullptr;
  if (kept && !IsSearchable(kept->listing, folder, info)) return;

  // The file pass: the folder's matches.
  std::string path = folder + pattern.mask;
  size_t cut = platform::SearchFolderLength(path);
  std::string passMask = path.substr(cut);
  platform::FolderListing own;
  const platform::FolderListing* listing = kept ? &kept->listing : &own;
  std::vector<uint32_t> matches;
  if (!passMask.empty()) {
    size_t maskIndex = pattern.maskIndex;
    if (!kept || cut != folder.size()) {
      own = ReadFolder(path, std::span(&passMask, 1));
      listing = &own;
      maskIndex = 0;
      if (!IsSearchable(own, folder, info)) return;
    }
    matches = platform::ListedMatches(*listing, maskIndex, passMask);
  }
  if (!matches.empty() && !IsListedFolder(listing->Opened, folder, info)) return;
  for (size_t k = 0; k < matches.size() && !Stop; ++k) {
    const ListedEntry& entry = listing->Entries[matches[k]];
    if (!platform::IsDotName(entry.Name) && !PassesOver(folder, entry, room) && OnFileFind) {
      OnFileFind(folder, platform::RecordOf(entry));
      if (CollectFilesFound) filesFound_.push_back(folder + entry.Name);
    }
    Dispatch();
  }

  // The walk: the sub-folders, each searched whole in turn.
  if (kept) {
    run_->Prune(*kept);
    listing = &kept->listing;
  } else {
    own = ReadFolder(folder + "*.*", {});
    listing = &own;
    if (!IsSearchable(own, folder, info)) return;
  }
  std::vector<uint32_t> folders = platform::ListedFolders(*listing);
  if (!folders.empty() && !IsListedFolder(listing->Opened, folder, info)) return;
  if (kept) run_->cache.MakeSubSlots(*kept, folders.size());
  for (size_t k = 0; k < folders.size() && !Stop; ++k) {
    Dispatch();
    const ListedEntry& entry = listing->Entries[folders[k]];
    if (!platform::IsDotName(entry.Name) && RecurseSubFolders) {
      TFindData id = entry.FindData();
      if (!PassesOver(folder, entry, room) &&
          std::none_of(walkChain_.begin(), walkChain_.end(),
                       [&](const TFindData& f) { return SameEntry(f, id); })) {
        walkChain_.push_back(id);
        KeptSlot unkept;
        KeptSlot& sub = kept ? kept->sub[k] : unkept;
        WalkFolder(folder + entry.Name + "\\", platform::RecordOf(entry),
                   RoomBelow(room, entry.Name), sub);
        if (!kept || !run_->ServesLater(sub)) run_->cache.Drop(sub);
        walkChain_.pop_back();
      }
    }
    Dispatch();
  }
}

// Whether the folder that was read for `folder` (`opened`) is the one that
// was listed as `info`: a folder swapped for a link (or anything else) since
// it was listed is passed over rather than searched. A starting folder that
// could not be looked up has nothing to compare with.
bool TFileSearch::IsListedFolder(const TFindData& opened, const std::string& folder,
                                 const TSearchRec& info) {
  if (!Known(info.FindData) || SameEntry(opened, info.FindData)) return true;
  if (OnPassOver) OnPassOver(ParentOf(folder), Detached(info), TPassOverReason::FolderChanged);
  return false;
}

// Whether the folder read for `folder` may be searched: never one on a
// kernel interface file system, which is passed over.
bool TFileSearch::IsSearchable(const platform::FolderListing& listing, const std::string& folder,
                               const TSearchRec& info) {
  if (!listing.PseudoFileSystem) return true;
  if (OnPassOver) OnPassOver(ParentOf(folder), Detached(info), TPassOverReason::PseudoFileSystem);
  return false;
}

// Reads the folder that FindFirst(path) enumerates, as the search's entries
// need, and raises OnFolderRead.
platform::FolderListing TFileSearch::ReadFolder(const std::string& path,
                                                std::span<const std::string> masks) {
  platform::FolderListing listing = platform::ReadFolder(path, masks, Detail());
  if (OnFolderRead) OnFolderRead(listing);
  return listing;
}

bool TFileSearch::IsExcluded(const std::string& name) const {
  return std::any_of(ExcludeNames.begin(), ExcludeNames.end(),
                     [&](const std::string& mask) { return platform::MatchesMask(name, mask); });
}

// Whether an entry of the file pass or the walk is passed over, and why: the
// first reason that holds, in this order. Raises OnPassOver for one that is.
bool TFileSearch::PassesOver(const std::string& folder, const ListedEntry& entry, size_t room) {
  std::optional<TPassOverReason> reason;
  if (IsExcluded(entry.Name))
    reason = TPassOverReason::Excluded;
  else if (entry.IsLink && !FollowLinks)
    reason = TPassOverReason::Link;
  else if (entry.ThroughMagicLink)
    reason = TPassOverReason::MagicLink;
  else if (entry.LinkRefused)
    reason = TPassOverReason::LinkRefused;
  else if (entry.ToKernelFile)
    reason = TPassOverReason::PseudoFileSystem;
  else if (entry.Attr & faUnnamable)
    reason = TPassOverReason::Unnamable;
  else if (entry.Name.size() > room)
    reason = TPassOverReason::PathTooLong;
  if (!reason) return false;
  if (OnPassOver) OnPassOver(folder, platform::RecordOf(entry), *reason);
  return true;
}

}  // namespace trimwell
