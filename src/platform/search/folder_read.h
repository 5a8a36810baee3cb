// One read of a folder for a walk that asks it for several masks and for its
// sub-folders: the folder's names are read once, and each enumeration that
// FindFirst (dir_search.h) would give is picked out of the listing in memory.
// The file search keeps such listings for its later masks. (The sub-folder
// names that the folder controls show come from folder_listing.h.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/search/dir_entries.h"
#include "platform/search/dir_search.h"

namespace trimwell::platform {

// A listed entry: what a record says of it, and whether the folder lists it
// as a folder, a link or an entry of unknown kind (FindFirst limited to
// Directories looks at those only).
struct ListedEntry : EntryDetails {
  bool MayBeFolder = false;  // first: it fits in the tail of EntryDetails
  std::string Name;
  // Bit k: the name matches masks[k] of the read (for the first 64 masks).
  uint64_t MaskBits = 0;
};

struct FolderListing {
  int Error = 0;     // 0, or FindFirst's error for a folder it cannot open or read
  TFindData Opened;  // the folder as the system opened it (as OpenedFolder gives it)
  // The folder is on a kernel interface file system (proc, sysfs...; see
  // pseudo_file_systems.h): it is not read, and Error says access denied.
  bool PseudoFileSystem = false;
  // False when the folder was read whole and listed every entry with a known
  // kind other than a symbolic link, and none under a temporary file's name
  // (IsTemporaryName): the sweep of stale temporaries may take that from here.
  bool MayHoldLinkOrTemporary = true;
  std::vector<ListedEntry> Entries;  // in name order
};

// How much a read tells of the entries that are no folders. Whole: what
// FindFirst tells. NameAndKind: what the name and the kind the folder lists
// tell (DescribeKind), which costs no system call for a plain file; for a
// walk that wants names only and follows no links.
enum class EntryDetail { Whole, NameAndKind };

// Reads the folder that FindFirst(path) enumerates, once, keeping "." and
// "..", the entries that may be folders and the entries that match one of
// `masks` (the mask part of `path` is not used). Every entry but "." and
// ".." is described at once as FindFirst describes it (or as `detail`
// says); one gone by then is left out, and so is a link that leads to no
// folder and matches no mask. A folder on a kernel interface file system is
// not read. Nothing is left open.
FolderListing ReadFolder(const std::string& path, std::span<const std::string> masks,
                         EntryDetail detail = EntryDetail::Whole);

// Whether a listed entry matches masks[k] of the read, `mask` being that mask.
inline bool ListedMatch(const ListedEntry& entry, size_t k, std::string_view mask) {
  return k < 64 ? (entry.MaskBits >> k & 1) != 0 : MatchesMask(entry.Name, mask);
}

// The positions in `listing` of the entries that FindFirst(folder + mask,
// faAnyFile | faUnnamable) gives, in its order, `mask` being masks[k] of
// the read: a plain name present as written stands alone, as FindFirst
// looks it up directly.
std::vector<uint32_t> ListedMatches(const FolderListing& listing, size_t k, std::string_view mask);

// The positions of the entries that FindFirst(folder + "*.*", faAnyFile |
// faUnnamable, SearchLimit::Directories) gives, "." and ".." included.
std::vector<uint32_t> ListedFolders(const FolderListing& listing);

// A listed entry's record, as FindFirst gives it, holding no enumeration.
TSearchRec RecordOf(const ListedEntry& entry);

}  // namespace trimwell::platform
