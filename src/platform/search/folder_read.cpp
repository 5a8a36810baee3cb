#include "platform/search/folder_read.h"

#include <dirent.h>

#include <algorithm>
#include <iterator>

#include "platform/base/ascii.h"
#include "platform/base/pseudo_file_systems.h"
#include "platform/rewrite/rewrite_target.h"

namespace trimwell::platform {
namespace {

// The characters of a text, ASCII letters without case, as a set of 64
// classes: a name can match a mask only when it holds every class of the
// mask's own characters (none for "*.*", which matches every name), which
// turns most names away without matching them.
uint64_t CharClasses(std::string_view text) {
  uint64_t classes = 0;
  if (text == "*.*") return classes;
  for (char c : text)
    if (c != '*' && c != '?')
      classes |= uint64_t{1} << (static_cast<unsigned char>(LowerAscii(c)) & 63);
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

}  // namespace

FolderListing ReadFolder(const std::string& path, std::span<const std::string> masks,
                         EntryDetail detail) {
  FolderListing listing;
  UniqueFd fd;
  IoError error;
  if (!OpenSearchFolder(path.substr(0, SearchFolderLength(path)), fd, error)) {
    listing.Error = SearchErrorOf(error);
    return listing;
  }
  // Their files are the kernel's state, and their links lead back into the
  // whole machine: a walk never enters them.
  if (IsPseudoFileSystem(fd.get())) {
    listing.Opened = IdentityOf(fd.get());
    listing.PseudoFileSystem = true;
    listing.Error = kErrorAccessDenied;
    return listing;
  }
  // Gathered in one buffer per thread, then copied at its size: a growing
  // vector per folder costs more than the folder's own reading. The listed
  // kinds go beside them, for the entries' description.
  static thread_local std::vector<ListedEntry> read;
  static thread_local std::vector<unsigned char> kinds;
  read.clear();
  kinds.clear();
  std::vector<uint64_t> classes;
  for (size_t k = 0; k < masks.size() && k < 64; ++k) classes.push_back(CharClasses(masks[k]));
  bool linkOrTemporary = false;
  bool complete = ReadNames(
      fd.get(),
      [&](std::string_view name, unsigned char type) {
        linkOrTemporary =
            linkOrTemporary || type == DT_LNK || type == DT_UNKNOWN || IsTemporaryName(name);
        bool dot = IsDotName(name), folder = MayBeFolder(type);
        uint64_t bits = MaskBitsOf(name, masks, classes);
        if (!dot && !folder && bits == 0 && !MatchesMaskPast64(name, masks)) return;
        ListedEntry& entry = read.emplace_back();
        entry.Name = name;
        entry.MaskBits = bits;
        entry.MayBeFolder = folder;
        if (dot) entry.Attr = faDirectory;  // never described: no walk enters or reports them
        kinds.push_back(type);
      },
      error);
  if (!complete) {
    listing.Error = SearchErrorOf(error);
    return listing;
  }
  listing.Opened = IdentityOf(fd.get());
  listing.MayHoldLinkOrTemporary = linkOrTemporary;
  size_t kept = 0;
  for (size_t i = 0; i < read.size(); ++i) {
    ListedEntry& entry = read[i];
    if (!IsDotName(entry.Name)) {
      bool described = detail == EntryDetail::NameAndKind
                           ? DescribeKind(fd.get(), entry.Name, kinds[i], entry)
                           : DescribeEntry(fd.get(), entry.Name, entry);
      if (!described) continue;
      // A link kept as a possible folder that leads to none and matches no mask.
      if ((entry.Attr & faDirectory) == 0 && entry.MaskBits == 0 &&
          !MatchesMaskPast64(entry.Name, masks))
        continue;
    }
    if (kept != i) read[kept] = std::move(entry);
    ++kept;
  }
  read.resize(kept);
  std::sort(read.begin(), read.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return NameLess(a.Name, b.Name); });
  listing.Entries.assign(std::make_move_iterator(read.begin()),
                         std::make_move_iterator(read.end()));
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

}  // namespace trimwell::platform
