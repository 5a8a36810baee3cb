// Directory search over the drive table: FindFirst, FindNext and FindClose
// on Windows-style paths whose last component may hold the wildcards "*" and
// "?", giving one record per entry.
//
// Entries of one enumeration come in name order (ASCII letters compared
// without case, then byte order), so a search walks a tree the same way on
// every run and every file system. The names of a folder are read when the
// enumeration starts; each entry's details are read as it is returned.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trimwell::platform {

// Attribute bits of a record.
inline constexpr int faReadOnly = 0x01;   // no write permission bit
inline constexpr int faHidden = 0x02;     // name begins with "."
inline constexpr int faSysFile = 0x04;    // never set on this platform
inline constexpr int faVolumeID = 0x08;   // never set on this platform
inline constexpr int faDirectory = 0x10;  // a folder, or a link to one
inline constexpr int faArchive = 0x20;    // a regular file, or a link to one
inline constexpr int faAnyFile = 0x3F;
// A platform bit: the name holds a "\", which no Windows-style path can
// name. Such entries are returned only when `attr` holds this bit, so that
// a caller can tell the user about them; their Name is the host's name.
inline constexpr int faUnnamable = 0x10000;

// Results of FindFirst and FindNext other than 0.
inline constexpr int kErrorFileNotFound = 2;   // nothing matches (or an empty mask)
inline constexpr int kErrorPathNotFound = 3;   // the folder is missing or no folder
inline constexpr int kErrorAccessDenied = 5;   // the folder cannot be read
inline constexpr int kErrorInvalidHandle = 6;  // FindNext on a closed record
inline constexpr int kErrorNoMoreFiles = 18;   // the enumeration is over
inline constexpr int kErrorInvalidName = 123;  // path too long, or no such drive

struct SearchState;  // an open enumeration

// The host file system's identity of an entry (of a link's target), and
// whether the entry itself is a symbolic link.
struct TFindData {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool IsLink = false;
};

struct TSearchRec {
  int32_t Time = 0;  // last write, local time, DOS date (high 16 bits) and time (low 16 bits)
  int32_t Size = 0;  // low 32 bits of the size; 0 for folders
  int Attr = 0;
  std::string Name;  // without any folder part
  int ExcludeAttr = 0;
  // The enumeration the record came from. Copies share it; FindClose on any
  // of them ends it for all.
  std::shared_ptr<SearchState> FindHandle;
  TFindData FindData;
};

// Starts an enumeration of the entries that match the last component of
// `path` (relative paths are taken from the process's current folder). Entries
// that have the hidden, system or directory bit are returned only when `attr`
// holds that bit, so faAnyFile returns every kind. Returns 0 with the first
// entry in `rec`, or an error code with `rec` cleared and nothing left open.
// "." and ".." are returned like other entries when the mask matches them;
// names holding "\" only when `attr` holds faUnnamable. A symbolic link is
// described by what it points to (by itself when that is missing), with
// FindData.IsLink set.
//
// With SearchLimit::Directories only folders (and links to folders) are
// returned: the other entries are passed over by the kind the folder lists
// for them, without being looked at one by one, which makes walking a tree
// much cheaper.
enum class SearchLimit { None, Directories };
int FindFirst(const std::string& path, int attr, TSearchRec& rec,
              SearchLimit limit = SearchLimit::None);
// The next entry into `rec`: 0, or an error code (kErrorNoMoreFiles at the end).
int FindNext(TSearchRec& rec);
// Ends the enumeration that `rec` holds; harmless when there is none.
void FindClose(TSearchRec& rec);

// The identity of the folder that the open enumeration in `rec` reads, as
// the system has it open; zero when none is open. A walk compares it with
// the record that listed the folder, to notice a folder replaced (by a link,
// say) between its listing and its opening.
TFindData OpenedFolder(const TSearchRec& rec);

// The record of the one entry that `path` names, its last component taken
// as written: "*" and "?" in it are plain characters, and letter case
// counts. 0, or an error code as FindFirst gives; `rec` holds no open
// enumeration either way.
int LookUpEntry(const std::string& path, int attr, TSearchRec& rec);

// Whether `mask` matches `name`: "*" any run of characters, "?" any one
// character, ASCII letters without regard to case; "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

// One read of a folder for a walk that asks it for several masks and for its
// sub-folders: the folder's names are read once, and each enumeration that
// FindFirst would give is picked out of the listing in memory.
//
// A listed entry: what a record says of it, and whether the folder lists it
// as a folder, a link or an entry of unknown kind (FindFirst limited to
// Directories looks at those only).
struct ListedEntry {
  std::string Name;
  uint64_t Device = 0;  // as in TFindData
  uint64_t Inode = 0;
  // Bit k: the name matches masks[k] of the read (for the first 64 masks).
  uint64_t MaskBits = 0;
  int32_t Time = 0;
  int32_t Size = 0;
  int32_t Attr = 0;
  bool IsLink = false;
  bool MayBeFolder = false;
  // A link that belongs to another user than you, root, or the owner of what
  // it leads to: a walk that follows links passes it over (secure_path.h).
  bool LinkRefused = false;

  TFindData FindData() const { return TFindData{Device, Inode, IsLink}; }
};

struct FolderListing {
  int Error = 0;     // 0, or FindFirst's error for a folder it cannot open or read
  TFindData Opened;  // the folder as the system opened it (as OpenedFolder gives it)
  // The folder is on a kernel interface file system (proc, sysfs...; see
  // pseudo_file_systems.h): it is not read, and Error says access denied.
  bool PseudoFileSystem = false;
  std::vector<ListedEntry> Entries;  // in name order
};

// The length of the folder part that FindFirst takes from `path`: the
// listing of a folder serves FindFirst(folder + mask) only when this is the
// folder's own length.
size_t SearchFolderLength(const std::string& path);

// Reads the folder that FindFirst(path) enumerates, once, keeping "." and
// "..", the entries that may be folders and the entries that match one of
// `masks` (the mask part of `path` is not used). Every entry but "." and
// ".." is described at once as FindFirst describes it; one gone by then is
// left out, and so is a link that leads to no folder and matches no mask.
// A folder on a kernel interface file system is not read. Nothing is left
// open.
FolderListing ReadFolder(const std::string& path, std::span<const std::string> masks);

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

// Whether a Windows-style path names an existing folder (or a link to one).
bool IsFolder(const std::string& path);

}  // namespace trimwell::platform
