#include "core/FileFind.h"

#include <algorithm>
#include <optional>

#include "platform/paths.h"

namespace trimwell {
namespace {

using platform::faAnyFile;
using platform::faDirectory;
using platform::faUnnamable;
using platform::TFindData;

// Up to and including the last "\" or ":"; 0 when there is neither.
size_t FolderPartLength(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? 0 : cut + 1;
}

bool IsDotEntry(const std::string& name) {
  return name == "." || name == "..";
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
  return inner.substr(0, FolderPartLength(inner));
}

// How long a name in `folder` may be for its host path to fit what the
// system takes: the room left after the folder's own host path, measured
// with a one-character name after it.
size_t RoomForNames(const std::string& folder) {
  std::optional<std::string> host = platform::ToHostPath(folder + "x");
  if (!host || host->size() - 1 > platform::kMaxHostPath) return 0;
  return platform::kMaxHostPath - (host->size() - 1);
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

// One enumeration, closed when it goes out of scope, also by an exception.
struct Enumeration {
  TSearchRec rec;
  Enumeration() = default;
  Enumeration(const Enumeration&) = delete;
  Enumeration& operator=(const Enumeration&) = delete;
  ~Enumeration() { platform::FindClose(rec); }
};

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
    running.resize(FolderPartLength(running));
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

void TFileSearch::Execute() {
  Stop = false;
  filesFound_.clear();
  // A folder given apart is taken whole; only the masks are split.
  std::string base = searchFolder_.value_or(std::string());
  if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':')
    base += '\\';
  for (const std::string& pattern : SplitSearchPatterns(searchFile_)) {
    size_t cut = FolderPartLength(pattern);
    SearchPattern(base + pattern.substr(0, cut), pattern.substr(cut));
  }
  if (OnFinish) OnFinish(*this);
}

void TFileSearch::SearchPattern(const std::string& folder, const std::string& mask) {
  // The starting folder's own record, looked up by its path without the
  // final separator, its name as written. The result is not needed: a
  // folder that is not found gets an empty record, and the walk runs all
  // the same.
  TSearchRec info;
  platform::LookUpEntry(folder.substr(0, folder.empty() ? 0 : folder.size() - 1), faAnyFile, info);
  walkChain_.clear();
  if (Known(info.FindData)) walkChain_.push_back(info.FindData);
  WalkFolder(folder, info, mask);
}

void TFileSearch::WalkFolder(const std::string& folder, const TSearchRec& info,
                             const std::string& mask) {
  size_t room = RoomForNames(folder);
  if (!FilePass(folder, info, mask, room)) return;
  // Only the sub-folders of the enumeration are acted on, so the platform is
  // asked for nothing else.
  Enumeration entries;
  int result = platform::FindFirst(folder + "*.*", faAnyFile | faUnnamable, entries.rec,
                                   platform::SearchLimit::Directories);
  if (result == 0 && !IsListedFolder(entries.rec, folder, info)) return;
  while (result == 0 && !Stop) {
    Dispatch();
    const TSearchRec& entry = entries.rec;
    if (!IsDotEntry(entry.Name) && (entry.Attr & faDirectory) && RecurseSubFolders) {
      const TFindData& id = entry.FindData;
      if (id.IsLink && !FollowLinks) {
        PassOver(folder, entry, TPassOverReason::Link);
      } else if (entry.Attr & faUnnamable) {
        PassOver(folder, entry, TPassOverReason::Unnamable);
      } else if (entry.Name.size() > room) {
        PassOver(folder, entry, TPassOverReason::PathTooLong);
      } else if (std::none_of(walkChain_.begin(), walkChain_.end(),
                              [&](const TFindData& f) { return SameEntry(f, id); })) {
        walkChain_.push_back(id);
        WalkFolder(folder + entry.Name + "\\", Detached(entry), mask);
        walkChain_.pop_back();
      }
    }
    result = platform::FindNext(entries.rec);
    Dispatch();
  }
}

bool TFileSearch::FilePass(const std::string& folder, const TSearchRec& info,
                           const std::string& mask, size_t room) {
  if (OnChangeFolder) OnChangeFolder(folder, Detached(info));
  Enumeration found;
  int result = platform::FindFirst(folder + mask, faAnyFile | faUnnamable, found.rec);
  if (result == 0 && !IsListedFolder(found.rec, folder, info)) return false;
  while (result == 0 && !Stop) {
    const TSearchRec& entry = found.rec;
    if (!IsDotEntry(entry.Name)) {
      if (entry.FindData.IsLink && !FollowLinks) {
        PassOver(folder, entry, TPassOverReason::Link);
      } else if (entry.Attr & faUnnamable) {
        PassOver(folder, entry, TPassOverReason::Unnamable);
      } else if (entry.Name.size() > room) {
        PassOver(folder, entry, TPassOverReason::PathTooLong);
      } else if (OnFileFind) {
        OnFileFind(folder, Detached(entry));
        filesFound_.push_back(folder + entry.Name);
      }
    }
    result = platform::FindNext(found.rec);
    Dispatch();
  }
  return true;
}

// Whether the folder that an enumeration opened by path is the one that was
// listed as `info`: a folder swapped for a link (or anything else) since it
// was listed is passed over rather than searched. A starting folder that
// could not be looked up has nothing to compare with.
bool TFileSearch::IsListedFolder(const TSearchRec& enumeration, const std::string& folder,
                                 const TSearchRec& info) {
  if (!Known(info.FindData) || SameEntry(platform::OpenedFolder(enumeration), info.FindData))
    return true;
  PassOver(ParentOf(folder), info, TPassOverReason::FolderChanged);
  return false;
}

void TFileSearch::PassOver(const std::string& folder, const TSearchRec& entry,
                           TPassOverReason reason) {
  if (OnPassOver) OnPassOver(folder, Detached(entry), reason);
}

}  // namespace trimwell
