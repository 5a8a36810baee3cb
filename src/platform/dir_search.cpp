#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/ascii.h"
#include "platform/current_folder.h"
#include "platform/lead_bytes.h"
#include "platform/paths.h"
#include "platform/pseudo_file_systems.h"
#include "platform/unique_fd.h"

namespace trimwell::platform {

// The folder is kept open for the whole enumeration: its names are read at
// the start, and each entry's details are read from it when it is returned.
struct SearchState {
  int fd = -1;
  std::vector<std::string> names;  // matching names, in name order
  size_t next = 0;
  bool foldersOnly = false;

  ~SearchState() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
    names.clear();
    names.shrink_to_fit();
  }
};

namespace {

unsigned char Fold(char c) {
  return static_cast<unsigned char>(LowerAscii(c));
}

// Name order: ASCII letters without regard to case, then byte order.
bool NameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The end of the character that begins at `p`: one byte, or a whole UTF-8
// sequence.
const char* NextChar(const char* p, const char* end) {
  if (static_cast<unsigned char>(*p++) >= 0xC0)
    while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
  return p;
}

// Whether an entry of this listed kind can be a folder: a link may lead to
// one, and some file systems do not list kinds.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

bool HasWildcard(const std::string& mask) {
  return mask.find_first_of("*?") != std::string::npos;
}

// Length of the folder part: up to and including the last "\" or "/", or the
// drive "C:". A ":" ends a drive only as the second character ("C:*.htm"); elsewhere it is
// part of a name ("localhost:8080"). The second byte of a double-byte
// character is never taken for a separator.
size_t FolderPartLength(const std::string& path) {
  size_t length = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < path.size(); i = NextCharIndex(path, i))
    if (path[i] == '\\' || path[i] == '/') length = i + 1;
  return length;
}

int ErrorOfOpen(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case ENAMETOOLONG:
    case ELOOP:
      return kErrorInvalidName;
    default:
      return kErrorPathNotFound;
  }
}

// Packs a time into DOS date and time, local time; 0 outside 1980..2107,
// which the format cannot hold.
int32_t DosDateTime(time_t t) {
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return 0;
  int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  uint32_t date =
      static_cast<uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  uint32_t time =
      static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return static_cast<int32_t>((date << 16) | time);
}

bool IsDotName(std::string_view name) {
  return name == "." || name == "..";
}

// The link `name` of the open folder, read once: `link` becomes the link
// itself and `target` what its text leads to (the link when nothing), both of
// that one link, so a link swapped for another meanwhile cannot pair one
// link's owner with another's target. `refused`: the link rule of
// secure_path.h does not let the link be followed. False when it is gone.
bool DescribeLink(int folderFd, const std::string& name, struct stat& link, struct stat& target,
                  bool& refused) {
  UniqueFd fd(openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || fstat(fd.get(), &link) != 0) return false;
  target = link;
  if (!S_ISLNK(link.st_mode)) return true;  // no longer a link: described as it is now
  char text[PATH_MAX];
  ssize_t n = readlinkat(fd.get(), "", text, sizeof text - 1);
  if (n < 0) return false;
  text[n] = '\0';
  bool reached = fstatat(folderFd, text, &target, 0) == 0;
  if (!reached) target = link;
  refused =
      link.st_uid != geteuid() && link.st_uid != 0 && (!reached || target.st_uid != link.st_uid);
  return true;
}

// Describes the entry `name` of the open folder into `entry` (all but its
// name). False when the entry is gone (it may vanish between the reading of
// names and this call).
bool Describe(int folderFd, const std::string& name, ListedEntry& entry) {
  struct stat st;
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is described by its target; a dangling link by itself.
  bool link = S_ISLNK(st.st_mode);
  entry.LinkRefused = false;
  if (link) {
    struct stat target;
    if (!DescribeLink(folderFd, name, st, target, entry.LinkRefused)) return false;
    st = target;
  }
  int attr = 0;
  if ((st.st_mode & 0222) == 0) attr |= faReadOnly;
  if (name[0] == '.' && !IsDotName(name)) attr |= faHidden;
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) attr |= faArchive;
  if (name.find('\\') != std::string::npos) attr |= faUnnamable;
  entry.Attr = attr;
  entry.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
  entry.Time = DosDateTime(st.st_mtim.tv_sec);
  entry.Device = static_cast<uint64_t>(st.st_dev);
  entry.Inode = static_cast<uint64_t>(st.st_ino);
  entry.IsLink = link;
  return true;
}

// Fills `rec` from the entry `name` of the open folder; false when it is gone.
bool Describe(int folderFd, const std::string& name, TSearchRec& rec) {
  ListedEntry entry;
  if (!Describe(folderFd, name, entry)) return false;
  rec.Name = name;
  rec.Attr = entry.Attr;
  rec.Size = entry.Size;
  rec.Time = entry.Time;
  rec.FindData = entry.FindData();
  return true;
}

// The characters of a text, ASCII letters without case, as a set of 64
// classes: a name can match a mask only when it holds every class of the
// mask's own characters (none for "*.*", which matches every name), which
// turns most names away without matching them.
uint64_t CharClasses(std::string_view text) {
  uint64_t classes = 0;
  if (text == "*.*") return classes;
  for (char c : text)
    if (c != '*' && c != '?') classes |= uint64_t{1} << (Fold(c) & 63);
  return classes;
}

// Bit k: `name` matches masks[k], for the first 64 masks; `classes` are
// the masks' CharClasses.
uint64_t MaskBitsOf(std::string_view name, std::span<const std::string> masks,
                    std::span<const uint64_t> classes) {
  uint64_t bits = 0, own = CharClasses(name);
  for (size_t k = 0; k < masks.size() && k < 64; ++k)
    if ((classes[k] & ~own) == 0 && MatchesMask(name, masks[k])) bits |= uint64_t{1} << k;
  return bits;
}

bool MatchesMaskPast64(std::string_view name, std::span<const std::string> masks) {
  for (size_t k = 64; k < masks.size(); ++k)
    if (MatchesMask(name, masks[k])) return true;
  return false;
}

// Reads every name of the open folder with its listed kind, in the order the
// folder gives them, into `take`: 0, or a search error code. Read in large
// blocks into one buffer per thread; a directory stream would cost two more
// system calls per folder.
template <class Take>
int ReadNames(int fd, Take take) {
  static thread_local std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0) return ErrorOfOpen(errno);
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      take(std::string_view(entry->d_name), entry->d_type);
    }
  }
}

TFindData IdentityOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {};
  return TFindData{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), false};
}

// The attribute bits that keep an entry out of an enumeration asked for `attr`.
int ExcludedBy(int attr) {
  return ~attr & (faHidden | faSysFile | faVolumeID | faDirectory | faUnnamable);
}

// Opens the host folder of a Windows-style folder part ("" is the current
// folder): the descriptor, or -1 with `error` set to a search error code.
int OpenFolder(const std::string& folder, int& error) {
  std::optional<std::string> host = ToHostPath(folder.empty() ? CurrentDirectory() : folder);
  if (!host) {
    error = kErrorInvalidName;
    return -1;
  }
  int fd = open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) error = ErrorOfOpen(errno);
  return fd;
}

// Moves to the next entry whose attributes are not excluded.
int Advance(TSearchRec& rec) {
  SearchState& state = *rec.FindHandle;
  while (state.fd >= 0 && state.next < state.names.size()) {
    const std::string& name = state.names[state.next++];
    if (!Describe(state.fd, name, rec) || (rec.Attr & rec.ExcludeAttr) != 0) continue;
    if (state.foldersOnly && (rec.Attr & faDirectory) == 0) continue;
    return 0;
  }
  return kErrorNoMoreFiles;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  const char *n = name.data(), *nEnd = n + name.size();
  const char *m = mask.data(), *mEnd = m + mask.size();
  const char *star = nullptr, *resume = nullptr;
  while (n < nEnd) {
    if (m < mEnd && *m == '*') {
      star = ++m;
      resume = n;
    } else if (m < mEnd && *m == '?') {
      ++m;
      n = NextChar(n, nEnd);
    } else if (m < mEnd && Fold(*m) == Fold(*n)) {
      ++m;
      ++n;
    } else if (star) {
      m = star;
      n = resume = NextChar(resume, nEnd);
    } else {
      return false;
    }
  }
  while (m < mEnd && *m == '*') ++m;
  return m == mEnd;
}

int FindFirst(const std::string& path, int attr, TSearchRec& rec, SearchLimit limit) {
  rec = TSearchRec{};
  size_t cut = FolderPartLength(path);
  std::string folder = path.substr(0, cut), mask = path.substr(cut);
  if (mask.empty()) return kErrorFileNotFound;
  auto state = std::make_shared<SearchState>();
  int error = 0;
  state->fd = OpenFolder(folder, error);
  if (state->fd < 0) return error;

  // A plain name is looked up directly when the file system has it as
  // written; otherwise the folder is read and matched without case.
  struct stat st;
  if (!HasWildcard(mask) && fstatat(state->fd, mask.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    state->names.push_back(mask);
  } else {
    bool unnamable = (attr & faUnnamable) != 0;
    int readError = ReadNames(state->fd, [&](std::string_view name, unsigned char type) {
      if (limit == SearchLimit::Directories && !MayBeFolder(type)) return;
      if ((unnamable || name.find('\\') == std::string_view::npos) && MatchesMask(name, mask))
        state->names.emplace_back(name);
    });
    if (readError != 0) return readError;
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
  if (!rec.FindHandle || rec.FindHandle->fd < 0) return kErrorInvalidHandle;
  return Advance(rec);
}

void FindClose(TSearchRec& rec) {
  if (rec.FindHandle) rec.FindHandle->Close();
  rec.FindHandle.reset();
}

TFindData OpenedFolder(const TSearchRec& rec) {
  if (!rec.FindHandle || rec.FindHandle->fd < 0) return {};
  return IdentityOf(rec.FindHandle->fd);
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
  int error = 0;
  int fd = OpenFolder(folder, error);
  if (fd < 0) return error;
  TSearchRec found;
  bool described = Describe(fd, name, found);
  close(fd);
  if (!described || (found.Attr & ExcludedBy(attr)) != 0) return kErrorFileNotFound;
  rec = std::move(found);
  rec.ExcludeAttr = ExcludedBy(attr);
  return 0;
}

size_t SearchFolderLength(const std::string& path) {
  return FolderPartLength(path);
}

FolderListing ReadFolder(const std::string& path, std::span<const std::string> masks) {
  FolderListing listing;
  int fd = OpenFolder(path.substr(0, FolderPartLength(path)), listing.Error);
  if (fd < 0) return listing;
  // Their files are the kernel's state, and their links lead back into the
  // whole machine: a walk never enters them.
  if (IsPseudoFileSystem(fd)) {
    listing.Opened = IdentityOf(fd);
    listing.PseudoFileSystem = true;
    listing.Error = kErrorAccessDenied;
    close(fd);
    return listing;
  }
  // Gathered in one buffer per thread, then copied at its size: a growing
  // vector per folder costs more than the folder's own reading.
  static thread_local std::vector<ListedEntry> read;
  read.clear();
  std::vector<uint64_t> classes;
  for (size_t k = 0; k < masks.size() && k < 64; ++k) classes.push_back(CharClasses(masks[k]));
  listing.Error = ReadNames(fd, [&](std::string_view name, unsigned char type) {
    bool dot = IsDotName(name), folder = MayBeFolder(type);
    uint64_t bits = MaskBitsOf(name, masks, classes);
    if (!dot && !folder && bits == 0 && !MatchesMaskPast64(name, masks)) return;
    ListedEntry& entry = read.emplace_back();
    entry.Name = name;
    entry.MaskBits = bits;
    entry.MayBeFolder = folder;
    if (dot) entry.Attr = faDirectory;  // never described: no walk enters or reports them
  });
  if (listing.Error == 0) {
    listing.Opened = IdentityOf(fd);
    size_t kept = 0;
    for (ListedEntry& entry : read) {
      if (!IsDotName(entry.Name)) {
        if (!Describe(fd, entry.Name, entry)) continue;
        // A link kept as a possible folder that leads to none and matches no mask.
        if ((entry.Attr & faDirectory) == 0 && entry.MaskBits == 0 &&
            !MatchesMaskPast64(entry.Name, masks))
          continue;
      }
      if (&read[kept] != &entry) read[kept] = std::move(entry);
      ++kept;
    }
    read.resize(kept);
    std::sort(read.begin(), read.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return NameLess(a.Name, b.Name); });
    listing.Entries.assign(std::make_move_iterator(read.begin()),
                           std::make_move_iterator(read.end()));
  }
  close(fd);
  return listing;
}

std::vector<uint32_t> ListedMatches(const FolderListing& listing, size_t k, std::string_view mask) {
  std::vector<uint32_t> found;
  if (mask.empty()) return found;
  const std::vector<ListedEntry>& entries = listing.Entries;
  if (mask.find_first_of("*?") == std::string_view::npos)
    for (uint32_t i = 0; i < entries.size(); ++i)
      if (entries[i].Name == mask) return {i};
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (ListedMatch(entries[i], k, mask)) found.push_back(i);
  return found;
}

std::vector<uint32_t> ListedFolders(const FolderListing& listing) {
  std::vector<uint32_t> found;
  for (uint32_t i = 0; i < listing.Entries.size(); ++i)
    if (listing.Entries[i].MayBeFolder && (listing.Entries[i].Attr & faDirectory))
      found.push_back(i);
  return found;
}

TSearchRec RecordOf(const ListedEntry& entry) {
  TSearchRec rec;
  rec.Time = entry.Time;
  rec.Size = entry.Size;
  rec.Attr = entry.Attr;
  rec.Name = entry.Name;
  rec.FindData = entry.FindData();
  return rec;
}

bool IsFolder(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace trimwell::platform
