#include "core/FileFind.h"

#include <algorithm>

namespace trimwell {
namespace {

using platform::faAnyFile;
using platform::faDirectory;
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
  for (const std::string& pattern : SplitSearchPatterns(searchFile_)) SearchPattern(pattern);
  if (OnFinish) OnFinish(*this);
}

void TFileSearch::SearchPattern(const std::string& pattern) {
  size_t cut = FolderPartLength(pattern);
  std::string folder = pattern.substr(0, cut), mask = pattern.substr(cut);

  // The starting folder's own record, looked up by its path without the
  // final separator. The result is not needed: a folder that is not found
  // gets an empty record, and the walk runs all the same.
  TSearchRec info;
  {
    Enumeration lookup;
    platform::FindFirst(folder.substr(0, cut ? cut - 1 : 0), faAnyFile, lookup.rec);
    info = Detached(lookup.rec);
  }
  walkChain_.clear();
  if (Known(info.FindData)) walkChain_.push_back(info.FindData);
  WalkFolder(folder, info, mask);
}

void TFileSearch::WalkFolder(const std::string& folder, const TSearchRec& info,
                             const std::string& mask) {
  FilePass(folder, info, mask);
  // Only the sub-folders of the enumeration are acted on, so the platform is
  // asked for nothing else.
  Enumeration entries;
  int result = platform::FindFirst(folder + "*.*", faAnyFile, entries.rec,
                                   platform::SearchLimit::Directories);
  while (result == 0 && !Stop) {
    Dispatch();
    const TSearchRec& entry = entries.rec;
    if (!IsDotEntry(entry.Name) && (entry.Attr & faDirectory) && RecurseSubFolders) {
      const TFindData& id = entry.FindData;
      bool inside = std::any_of(walkChain_.begin(), walkChain_.end(), [&](const TFindData& f) {
        return f.Device == id.Device && f.Inode == id.Inode;
      });
      if (!inside) {
        walkChain_.push_back(id);
        WalkFolder(folder + entry.Name + "\\", Detached(entry), mask);
        walkChain_.pop_back();
      }
    }
    result = platform::FindNext(entries.rec);
    Dispatch();
  }
}

void TFileSearch::FilePass(const std::string& folder, const TSearchRec& info,
                           const std::string& mask) {
  if (OnChangeFolder) OnChangeFolder(folder, Detached(info));
  Enumeration found;
  int result = platform::FindFirst(folder + mask, faAnyFile, found.rec);
  while (result == 0 && !Stop) {
    if (!IsDotEntry(found.rec.Name) && OnFileFind) {
      OnFileFind(folder, Detached(found.rec));
      filesFound_.push_back(folder + found.rec.Name);
    }
    result = platform::FindNext(found.rec);
    Dispatch();
  }
}

}  // namespace trimwell
