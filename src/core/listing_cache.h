// The folder listings that one run of the file search (FileFind.h) keeps for
// its later patterns, as a tree from each starting folder down, and the
// memory they hold. A listing serves the patterns it was read for; once the
// current pattern is past it, it keeps only the folders (for the walks to
// come) and the entries a later pattern reports, and it goes when no later
// pattern needs it. The memory counted is the listings' own storage, not the
// allocator's overhead: what the search can give back by keeping less.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/search/folder_read.h"

namespace trimwell {

// A folder's listing, with the kept listings of its sub-folders.
struct KeptFolder {
  platform::FolderListing listing;
  // By pattern: whether the listing holds what that pattern reports here.
  std::vector<bool> serves;
  // By position among the listing's folders (ListedFolders).
  std::vector<std::unique_ptr<KeptFolder>> sub;
};
using KeptSlot = std::unique_ptr<KeptFolder>;

class ListingCache {
 public:
  // `peak` follows the most memory held at once.
  explicit ListingCache(size_t& peak) : peak_(peak) {}

  // The slot of a starting folder, by its host path.
  KeptSlot& Root(const std::string& host) { return roots_[host]; }
  // Keeps `listing` in `slot`, which it replaces, for the patterns that
  // `serves` marks.
  KeptFolder& Keep(KeptSlot& slot, platform::FolderListing listing, std::vector<bool> serves);
  // Gives `kept` a slot for each of its first `folders` sub-folders.
  void MakeSubSlots(KeptFolder& kept, size_t folders);
  // After the file pass of pattern `current`: keeps only "." and "..", the
  // folders and the entries that a later pattern that the listing serves
  // reports (`reports(entry, pattern)`). Nothing goes when no later pattern
  // needs the listing: it is dropped whole after the walk.
  void Prune(KeptFolder& kept, size_t current,
             const std::function<bool(const platform::ListedEntry&, size_t)>& reports);
  // Drops a listing and every listing below it.
  void Drop(KeptSlot& slot);

  // Whether the listing in `slot` serves a pattern after `current`.
  static bool ServesLater(const KeptSlot& slot, size_t current);

  // The memory that the kept listings hold now.
  size_t Bytes() const { return bytes_; }
  // One listing's own storage: its records, its slots, its pattern marks,
  // and the names longer than a string holds inline (15 bytes).
  static size_t OwnBytes(const KeptFolder& kept);

 private:
  void Count(size_t before, const KeptFolder& kept);

  std::map<std::string, KeptSlot> roots_;
  size_t bytes_ = 0;
  size_t& peak_;
};

}  // namespace trimwell
