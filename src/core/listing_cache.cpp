/*
 * Keeps folder listings as a tree of owned nodes with a running total of their bytes. Keep fills a
 * slot, MakeSubSlots makes room below it, Prune thins its entries and Drop frees the subtree. Each
 * books its change in bytes_ at once, so the total needs no walk over the tree.
 */
#include "core/listing_cache.h"

#include <algorithm>

namespace trimwell {

using platform::ListedEntry;

KeptFolder& ListingCache::Keep(KeptSlot& slot, platform::FolderListing listing,
                               std::vector<bool> serves) {
  // The old subtree leaves the total here; overwriting the slot alone would free it but still
  // count it.
  Drop(slot);
  slot = std::make_unique<KeptFolder>();
  slot->listing = std::move(listing);
  slot->serves = std::move(serves);
  Count(0, *slot);
  return *slot;
}

void ListingCache::MakeSubSlots(KeptFolder& kept, size_t folders) {
  if (kept.sub.size() >= folders) return;
  size_t before = OwnBytes(kept);
  kept.sub.resize(folders);
  Count(before, kept);
}

void ListingCache::Prune(KeptFolder& kept, size_t current,
                         const std::function<bool(const ListedEntry&, size_t)>& reports) {
  kept.serves[current] = false;
  std::vector<size_t> later;
  for (size_t j = current + 1; j < kept.serves.size(); ++j)
    if (kept.serves[j]) later.push_back(j);
  if (later.empty()) return;  // dropped after the walk
  size_t before = OwnBytes(kept);
  // Erasing keeps the order of the folder entries, on which the positions in sub depend.
  size_t erased = std::erase_if(kept.listing.Entries, [&](const ListedEntry& entry) {
    return !platform::IsDotName(entry.Name) &&
           !(entry.MayBeFolder && (entry.Attr & platform::faDirectory)) &&
           std::none_of(later.begin(), later.end(), [&](size_t j) { return reports(entry, j); });
  });
  if (erased == 0) return;
  kept.listing.Entries.shrink_to_fit();
  Count(before, kept);
}

void ListingCache::Drop(KeptSlot& slot) {
  if (!slot) return;
  // Children go first, because reset would free them without subtracting their bytes.
  for (KeptSlot& sub : slot->sub) Drop(sub);
  bytes_ -= OwnBytes(*slot);
  slot.reset();
}

bool ListingCache::ServesLater(const KeptSlot& slot, size_t current) {
  if (!slot) return false;
  for (size_t j = current + 1; j < slot->serves.size(); ++j)
    if (slot->serves[j]) return true;
  return false;
}

size_t ListingCache::OwnBytes(const KeptFolder& kept) {
  // Capacities count, not sizes; the pattern bits round up to bytes, so 9 bits take 2.
  size_t bytes = sizeof(KeptFolder) + kept.listing.Entries.capacity() * sizeof(ListedEntry) +
                 kept.sub.capacity() * sizeof(KeptSlot) + (kept.serves.capacity() + 7) / 8;
  for (const ListedEntry& entry : kept.listing.Entries)
    if (entry.Name.capacity() > 15) bytes += entry.Name.capacity() + 1;
  return bytes;
}

void ListingCache::Count(size_t before, const KeptFolder& kept) {
  // `before` is what bytes_ already holds for this node, 0 for a new one.
  bytes_ = bytes_ - before + OwnBytes(kept);
  peak_ = std::max(peak_, bytes_);
}

}  // namespace trimwell
