// The listings that a file search keeps for its later patterns: what their
// memory counts, what a pattern past them prunes, and when they go.
#include "core/listing_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace trimwell {
namespace {

using platform::faDirectory;
using platform::ListedEntry;

ListedEntry Entry(const std::string& name, bool folder = false, uint64_t maskBits = 0) {
  ListedEntry entry;
  entry.Name = name;
  entry.MayBeFolder = folder;
  entry.Attr = folder ? faDirectory : 0;
  entry.MaskBits = maskBits;
  return entry;
}

platform::FolderListing Listing(std::vector<ListedEntry> entries) {
  platform::FolderListing listing;
  listing.Entries = std::move(entries);
  listing.Entries.shrink_to_fit();
  return listing;
}

// Each listing counts its records, its sub-folder slots and its pattern
// marks; a name counts apart only when it is too long to sit in its string.
TEST(ListingCacheTest, WhatAListingCounts) {
  const std::string inlineName(15, 'x'), longName(40, 'y');
  struct Case {
    const char* what;
    std::vector<ListedEntry> entries;
    size_t patterns, subSlots;
  } cases[] = {
      {"nothing", {}, 0, 0},
      {"short names", {Entry("."), Entry(".."), Entry("a.htm")}, 2, 0},
      {"a name of 15 bytes", {Entry(inlineName)}, 1, 0},
      {"a longer name", {Entry(longName)}, 1, 0},
      {"sub-folder slots", {Entry("sub", true), Entry("two", true)}, 4, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t peak = 0;
    ListingCache cache(peak);
    KeptSlot slot;
    KeptFolder& kept = cache.Keep(slot, Listing(c.entries), std::vector<bool>(c.patterns, true));
    cache.MakeSubSlots(kept, c.subSlots);
    size_t names = 0;
    for (const ListedEntry& entry : kept.listing.Entries)
      if (entry.Name == longName) names += entry.Name.capacity() + 1;
    size_t want = sizeof(KeptFolder) + c.entries.size() * sizeof(ListedEntry) +
                  c.subSlots * sizeof(KeptSlot) + (kept.serves.capacity() + 7) / 8 + names;
    EXPECT_EQ(ListingCache::OwnBytes(kept), want);
    EXPECT_EQ(cache.Bytes(), want);
    EXPECT_EQ(peak, want);
    cache.Drop(slot);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(peak, want);
  }
}

// After pattern 0's file pass, a listing that serves patterns 0 and 1 keeps
// the dot entries, the folders, and what pattern 1 reports (mask bit 1).
TEST(ListingCacheTest, APatternPastAListingPrunesWhatNoLaterPatternReports) {
  struct Row {
    ListedEntry entry;
    bool stays;
  } rows[] = {
      {Entry("."), true},
      {Entry(".."), true},
      {Entry("sub", true), true},
      {Entry("link-to-file", true) /* listed as maybe a folder, none */, false},
      {Entry("a.htm", false, 0b01), false},
      {Entry("b.php", false, 0b10), true},
      {Entry("both.htm.php", false, 0b11), true},
  };
  rows[3].entry.Attr = 0;
  std::vector<ListedEntry> entries;
  std::vector<std::string> staying;
  for (const Row& row : rows) {
    entries.push_back(row.entry);
    if (row.stays) staying.push_back(row.entry.Name);
  }
  auto reports = [](const ListedEntry& entry, size_t pattern) {
    return (entry.MaskBits >> pattern & 1) != 0;
  };

  size_t peak = 0;
  ListingCache cache(peak);
  KeptSlot root;
  KeptFolder& kept = cache.Keep(root, Listing(entries), {true, true});
  size_t full = cache.Bytes();
  EXPECT_TRUE(ListingCache::ServesLater(root, 0));
  cache.Prune(kept, 0, reports);
  std::vector<std::string> names;
  for (const ListedEntry& entry : kept.listing.Entries) names.push_back(entry.Name);
  EXPECT_EQ(names, staying);
  EXPECT_EQ(cache.Bytes(), ListingCache::OwnBytes(kept));
  EXPECT_LT(cache.Bytes(), full);
  EXPECT_EQ(peak, full);

  // The last pattern prunes nothing: the listing goes whole after its walk.
  EXPECT_FALSE(ListingCache::ServesLater(root, 1));
  size_t before = cache.Bytes();
  cache.Prune(kept, 1, reports);
  EXPECT_EQ(kept.listing.Entries.size(), staying.size());
  EXPECT_EQ(cache.Bytes(), before);
}

// Dropping a listing drops the listings below it; keeping a listing in a
// slot that holds one replaces it; the peak stays the most held at once.
TEST(ListingCacheTest, ListingsGoWithTheirFolderAndPeakStays) {
  size_t peak = 0;
  ListingCache cache(peak);
  KeptSlot& root = cache.Root("/site");
  KeptFolder& top = cache.Keep(root, Listing({Entry("sub", true), Entry("a.htm")}), {true});
  cache.MakeSubSlots(top, 1);
  KeptFolder& sub = cache.Keep(top.sub[0], Listing({Entry("b.htm")}), {true});
  size_t both = ListingCache::OwnBytes(top) + ListingCache::OwnBytes(sub);
  EXPECT_EQ(cache.Bytes(), both);
  EXPECT_EQ(&cache.Root("/site"), &root);

  cache.Keep(top.sub[0], Listing({}), {true});
  EXPECT_EQ(cache.Bytes(), ListingCache::OwnBytes(top) + ListingCache::OwnBytes(*top.sub[0]));
  cache.Drop(root);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(cache.Bytes(), 0u);
  EXPECT_EQ(peak, both);
  EXPECT_FALSE(ListingCache::ServesLater(root, 0));
}

}  // namespace
}  // namespace trimwell
