#include "platform/files/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/base/unique_dir.h"
#include "platform/base/unique_fd.h"
#include "platform/drives/paths.h"
#include "platform/files/run_folders.h"
#include "platform/rewrite/lease.h"
#include "platform/rewrite/rewrite_target.h"
#include "platform/rewrite/secure_path.h"
#include "platform/rewrite/share_locks.h"

namespace trimwell::platform {
namespace {

const char* const kYourself = "; look at it and remove it yourself";
const char* const kNoMarks =
    "left as it is: a temporary file of Trimwell, but this file system keeps no marks, so "
    "it cannot be told whether it holds only Trimwell's new text";
const char* const kNotProvablyOurs =
    "left as it is: a temporary file of Trimwell that may hold a file's old text or another "
    "program's data (a run was stopped in the middle of a swap), and no file beside it holds "
    "that text compacted";
const char* const kWouldRemove = "would be removed by a run that writes: ";

// What a name that looks like a temporary's names, when it is no regular file.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a folder";
  return "a device";
}

std::string NotAFile(mode_t mode) {
  return std::string("left as it is: ") + KindOf(mode) +
         " under the name of a temporary file of Trimwell" + kYourself;
}

// Reads the `size` bytes of the regular file `fd`; false when it holds
// another number of bytes.
bool ReadAll(int fd, size_t size, std::string& bytes) {
  bytes.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  char more;
  return pread(fd, &more, 1, static_cast<off_t>(size)) == 0;
}

// The first of `names` (regular files in `folder`) that holds one of `texts`
// now; empty when none does. Sizes are compared before any byte is read.
std::string HoldingOneOf(int folder, const std::set<std::string>& names,
                         const std::vector<std::string>& texts) {
  for (const std::string& name : names) {
    UniqueFd fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    auto sameSize = [&](const std::string& text) {
      return static_cast<off_t>(text.size()) == st.st_size;
    };
    if (std::none_of(texts.begin(), texts.end(), sameSize)) continue;
    std::string bytes;
    if (!ReadAll(fd.get(), static_cast<size_t>(st.st_size), bytes)) continue;
    if (std::find(texts.begin(), texts.end(), bytes) != texts.end()) return name;
  }
  return {};
}

enum class Verdict {
  Nothing,    // gone meanwhile, or another run has it in hand
  Redundant,  // `why` says why it may go
  Stays,      // `why` says why it stays
};

// Judges the temporary `name` in `folder`, open as `fd` with status `st`;
// `names` are the run's files in that folder.
Verdict Judge(int folder, const std::string& name, const UniqueFd& fd, const struct stat& st,
              const std::set<std::string>& names, const CompactionsOf& compactions,
              LeaseState& lease, std::string& why) {
  if (!S_ISREG(st.st_mode)) {
    why = NotAFile(st.st_mode);
    return Verdict::Stays;
  }
  if (!NobodyWorksOn(fd.get())) return Verdict::Nothing;
  // A run takes the name off before it lets go of the file: a name still
  // there now belongs to no run.
  struct stat now;
  if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st))
    return Verdict::Nothing;
  if (st.st_nlink != 1) {
    why = std::string(kNotProvablyOurs) + "; it has another name too" + kYourself;
    return Verdict::Stays;
  }
  std::string expected = MarkerValue(st), value(expected.size() + 1, '\0');
  ssize_t length = fgetxattr(fd.get(), kTemporaryMarker, value.data(), value.size());
  bool noMarks = length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP);
  value.resize(length < 0 ? 0 : static_cast<size_t>(length));
  if (value == expected) {
    why = "it holds only Trimwell's new text";
    return Verdict::Redundant;
  }

  // Perhaps a file's old text, swapped out: it may go when a file beside it
  // holds its compaction. Nobody may be writing it meanwhile.
  lease = TakeReadLease(fd.get());
  if (lease == LeaseState::InUse || LockedByOthers(fd.get())) {
    why =
        "left as it is: a temporary file of Trimwell that another program has open for "
        "writing or locks";
    return Verdict::Stays;
  }
  why = std::string(noMarks ? kNoMarks : kNotProvablyOurs) + kYourself;
  if (st.st_size > INT32_MAX) return Verdict::Stays;
  std::string bytes;
  struct stat after;
  if (!ReadAll(fd.get(), static_cast<size_t>(st.st_size), bytes) || fstat(fd.get(), &after) != 0 ||
      StampOf(after) != StampOf(st))
    return Verdict::Stays;
  std::string holder = HoldingOneOf(folder, names, compactions(bytes));
  if (holder.empty()) return Verdict::Stays;
  why = "it holds the old text of a file, and " + holder + " holds that text compacted";
  return Verdict::Redundant;
}

// Sweeps the temporary `name` in `folder`: false, with `left` filled, when
// it is to be told.
bool SweepOne(int folder, const std::string& name, const std::set<std::string>& names,
              const CompactionsOf& compactions, bool remove, LeftTemporary& left) {
  left.name = name;
  struct stat st;
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    left.why =
        "left as it is: a temporary file of Trimwell that cannot be looked at: " + ErrorText(errno);
    return false;
  }
  UniqueFd fd;
  if (S_ISREG(st.st_mode)) {
    fd.reset(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd && errno == ENOENT) return true;
    if (!fd || fstat(fd.get(), &st) != 0) {
      left.why =
          "left as it is: a temporary file of Trimwell that cannot be read: " + ErrorText(errno);
      return false;
    }
  }
  LeaseState lease = LeaseState::Unavailable;
  Verdict verdict = Judge(folder, name, fd, st, names, compactions, lease, left.why);
  if (verdict == Verdict::Nothing) return true;
  if (verdict == Verdict::Stays) return false;
  if (!remove) {
    left.why = kWouldRemove + left.why;
    left.stays = false;
    return false;
  }
  // The last look before the name goes: the same file, unchanged, and
  // nobody began to write it.
  struct stat now;
  bool unchanged = fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                   SameFile(now, st) && StampOf(now) == StampOf(st) &&
                   (lease == LeaseState::Held ? LeaseIntact(fd.get()) : !LockedByOthers(fd.get()));
  if (!unchanged) {
    left.why = "left as it is: a temporary file of Trimwell that changed while it was looked at" +
               std::string(kYourself);
    return false;
  }
  unlinkat(folder, name.c_str(), 0);
  return true;
}

}  // namespace

std::vector<LeftTemporary> SweepStaleTemporaries(std::span<const std::string_view> paths,
                                                 const CompactionsOf& compactions, bool remove,
                                                 const FoldersReadPlain* readPlain) {
  RunPlaces places = PlaceAll(RunPathsOf(paths), readPlain ? *readPlain : FoldersReadPlain());
  // The folders in the order of their first paths, so they are told in it.
  std::vector<std::pair<FolderId, const RunFolder*>> folders;
  for (const auto& [id, folder] : places.folders) folders.emplace_back(id, &folder);
  std::sort(folders.begin(), folders.end(),
            [](const auto& a, const auto& b) { return a.second->beside < b.second->beside; });

  std::vector<LeftTemporary> left;
  for (const auto& [id, runFolder] : folders) {
    // A folder that listed no temporary a moment ago is not read again.
    if (places.withoutTemporaries.count(id)) continue;
    std::optional<std::string> host = ToHostPath(std::string(paths[runFolder->beside]));
    UniqueFd folder;
    std::string name;
    IoError error;
    if (!host || !OpenParentFolder(*host, folder, name, error)) continue;
    UniqueFd listing(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    // A folder replaced since it was met is not the one whose files were named.
    if (!listing || fstat(listing.get(), &st) != 0 || FolderId(st.st_dev, st.st_ino) != id)
      continue;
    UniqueDir dir = OpenDirStream(UniqueFd(dup(listing.get())));
    if (!dir) continue;
    std::vector<std::string> candidates;
    while (dirent* entry = readdir(dir.get()))
      if (IsTemporaryName(entry->d_name)) candidates.push_back(entry->d_name);
    dir.reset();
    std::sort(candidates.begin(), candidates.end());
    std::set<std::string> names;
    if (!candidates.empty()) names.insert(runFolder->names.begin(), runFolder->names.end());
    for (const std::string& candidate : candidates) {
      LeftTemporary one;
      one.beside = runFolder->beside;
      if (!SweepOne(listing.get(), candidate, names, compactions, remove, one))
        left.push_back(std::move(one));
    }
  }
  return left;
}

std::vector<LeftTemporary> SweepStaleTemporaries(const std::vector<std::string>& paths,
                                                 const CompactionsOf& compactions, bool remove) {
  std::vector<std::string_view> views(paths.begin(), paths.end());
  return SweepStaleTemporaries(views, compactions, remove);
}

}  // namespace trimwell::platform
