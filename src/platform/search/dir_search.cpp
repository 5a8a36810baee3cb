#include "platform/search/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/base/unique_fd.h"
#include "platform/drives/paths.h"
#include "platform/names/lead_bytes.h"
#include "platform/search/dir_entries.h"

namespace trimwell::platform {

// The folder is kept open for the whole enumeration: its names are read at
// the start, and each entry's details are read from it when it is returned.
struct SearchState {
  UniqueFd fd;
  std::vector<std::string> names;  // matching names, in name order
  size_t next = 0;
  bool foldersOnly = false;

  void Close() {
    fd.reset();
    names.clear();
    names.shrink_to_fit();
  }
};

namespace {

bool HasWildcard(const std::string& mask) {
  return mask.find_first_of("*?") != std::string::npos;
}

// The attribute bits that keep an entry out of an enumeration asked for `attr`.
int ExcludedBy(int attr) {
  return ~attr & (faHidden | faSysFile | faVolumeID | faDirectory | faUnnamable);
}

// Fills `rec` from the entry `name` of the open folder; false when it is gone.
bool Describe(int folderFd, const std::string& name, TSearchRec& rec) {
  EntryDetails entry;
  if (!DescribeEntry(folderFd, name, entry)) return false;
  rec.Name = name;
  rec.Attr = entry.Attr;
  rec.Size = entry.Size;
  rec.Time = entry.Time;
  rec.FindData = entry.FindData();
  return true;
}

// Moves to the next entry whose attributes are not excluded.
int Advance(TSearchRec& rec) {
  SearchState& state = *rec.FindHandle;
  while (state.fd && state.next < state.names.size()) {
    const std::string& name = state.names[state.next++];
    if (!Describe(state.fd.get(), name, rec) || (rec.Attr & rec.ExcludeAttr) != 0) continue;
    if (state.foldersOnly && (rec.Attr & faDirectory) == 0) continue;
    return 0;
  }
  return kErrorNoMoreFiles;
}

}  // namespace

size_t SearchFolderLength(const std::string& path) {
  size_t length = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < path.size(); i = NextCharIndex(path, i))
    if (path[i] == '\\' || path[i] == '/') length = i + 1;
  return length;
}

int SearchErrorOf(const IoError& error) {
  switch (error.code) {
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case ENAMETOOLONG:
    case ELOOP:
    case ENXIO:  // no host path: no such drive, or too long
      return kErrorInvalidName;
    default:
      return kErrorPathNotFound;
  }
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec, SearchLimit limit) {
  rec = TSearchRec{};
  size_t cut = SearchFolderLength(path);
  std::string folder = path.substr(0, cut), mask = path.substr(cut);
  if (mask.empty()) return kErrorFileNotFound;
  auto state = std::make_shared<SearchState>();
  IoError error;
  if (!OpenSearchFolder(folder, state->fd, error)) return SearchErrorOf(error);

  // A plain name is looked up directly when the file system has it as
  // written; otherwise the folder is read and matched without case.
  struct stat st;
  if (!HasWildcard(mask) && fstatat(state->fd.get(), mask.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    state->names.push_back(mask);
  } else {
    bool unnamable = (attr & faUnnamable) != 0;
    bool read = ReadNames(
        state->fd.get(),
        [&](std::string_view name, unsigned char type) {
          if (limit == SearchLimit::Directories && !MayBeFolder(type)) return;
          if ((unnamable || name.find('\\') == std::string_view::npos) && MatchesMask(name, mask))
            state->names.emplace_back(name);
        },
        error);
    if (!read) return SearchErrorOf(error);
    std::sort(state->names.begin(), state->names.end(), NameLess);
  }

  rec.ExcludeAttr = ExcludedBy(attr);
  state->foldersOnly = limit == SearchLimit::Directories;
  rec.FindHandle = std::move(state);
  if (Advance(rec) != 0) {
    rec = TSearchRec{};
    return kErrorFileNotFound;
  }
  return 0;
}

int FindNext(TSearchRec& rec) {
  if (!rec.FindHandle || !rec.FindHandle->fd) return kErrorInvalidHandle;
  return Advance(rec);
}

void FindClose(TSearchRec& rec) {
  if (rec.FindHandle) rec.FindHandle->Close();
  rec.FindHandle.reset();
}

TFindData OpenedFolder(const TSearchRec& rec) {
  if (!rec.FindHandle || !rec.FindHandle->fd) return {};
  return IdentityOf(rec.FindHandle->fd.get());
}

int LookUpEntry(const std::string& path, int attr, TSearchRec& rec) {
  rec = TSearchRec{};
  // Only a separator ends the folder part here, or the colon of a leading
  // drive ("d:name"): a ":" inside a host name is part of that name.
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos)
    ++cut;
  else
    cut = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::string folder = path.substr(0, cut), name = path.substr(cut);
  if (name.empty()) return kErrorFileNotFound;
  UniqueFd fd;
  IoError error;
  if (!OpenSearchFolder(folder, fd, error)) return SearchErrorOf(error);
  TSearchRec found;
  bool described = Describe(fd.get(), name, found);
  fd.reset();
  if (!described || (found.Attr & ExcludedBy(attr)) != 0) return kErrorFileNotFound;
  rec = std::move(found);
  rec.ExcludeAttr = ExcludedBy(attr);
  return 0;
}

bool IsFolder(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace trimwell::platform
