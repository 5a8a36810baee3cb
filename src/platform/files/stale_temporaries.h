// Temporary files that a run of the program left behind when it was killed
// or the machine lost power in the middle of a rewrite.
//
// A killed run may leave, under a temporary's name, its new text (marked as
// ours until the swap) or, after the swap, a file's old text, which is no
// longer marked. Both are redundant once the file's name holds what they
// would give: the new text itself, or the old text's compaction. Any other
// file under such a name stays and is told: one that another program wrote
// to meanwhile, one in use, one that is no regular file, one that no
// compaction makes into a file beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trimwell::platform {

// A temporary file found beside the files of a run.
struct LeftTemporary {
  size_t beside = 0;  // the index of the first path given in its folder
  std::string name;   // in that folder
  std::string why;    // for people
  // False for one that a sweep that removes would remove (only a sweep that
  // looks gives such).
  bool stays = true;
};

// Every text a rewrite could make of an old text: one for each set of
// options that changes the compacted bytes.
using CompactionsOf = std::function<std::vector<std::string>(std::string_view old)>;

// A folder's identity: its device and inode.
using FolderId = std::pair<uint64_t, uint64_t>;
// Folders that a search read a moment before the sweep, each listing every
// entry with a known kind other than a symbolic link, and no temporary's
// name (IsTemporaryName). A folder of the run that the sweep opens itself
// and finds to be one of them, by its identity, is not read a second time.
using FoldersReadPlain = std::set<FolderId>;

// Sweeps the folders of `paths` (Windows-style file paths), each once, and
// gives what stays there. A temporary goes when nobody works on it (no
// running instance holds it, no other program has it open for writing or
// locks it) and it provably holds nothing a user needs: our marker made for
// that very file, or bytes whose compaction under some option set is, byte
// for byte, what one of `paths` in that folder holds now. With `remove`
// false nothing is removed, and what would be is given too, not staying.
// `readPlain`, when given, spares the reads of those folders.
std::vector<LeftTemporary> SweepStaleTemporaries(std::span<const std::string_view> paths,
                                                 const CompactionsOf& compactions, bool remove,
                                                 const FoldersReadPlain* readPlain = nullptr);
// The same for paths held as strings.
std::vector<LeftTemporary> SweepStaleTemporaries(const std::vector<std::string>& paths,
                                                 const CompactionsOf& compactions, bool remove);

}  // namespace trimwell::platform
