// Directory search over the drive table: FindFirst, FindNext and FindClose
// on Windows-style paths whose last component may hold the wildcards "*" and
// "?", giving one record per entry.
//
// Entries of one enumeration come in name order (name_mask.h), so a search
// walks a tree the same way on every run and every file system. The names of
// a folder are read when the enumeration starts; each entry's details are
// read as it is returned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/io_error.h"
#include "platform/search/name_mask.h"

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

// The length of the folder part that FindFirst takes from `path`: up to and
// including the last "\" or "/", or the drive "C:". A ":" ends a drive only
// as the second character ("C:*.htm"); elsewhere it is part of a name
// ("localhost:8080"). The second byte of a double-byte character is never
// taken for a separator.
size_t SearchFolderLength(const std::string& path);

// The result code of FindFirst for a system failure (errno in `error`).
int SearchErrorOf(const IoError& error);

// Whether a Windows-style path names an existing folder (or a link to one).
bool IsFolder(const std::string& path);

}  // namespace trimwell::platform
