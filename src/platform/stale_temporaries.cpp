/*
 * Removes temporaries that a stopped run left in a folder, and reports the ones it must leave. A
 * path leads to its folder's descriptor, the listing gives the names of the right shape, and each
 * is then judged through an open descriptor: first that no run works on it, then that the name
 * still leads to the same file, and last that its marker fits. Further calls for a folder already
 * recorded do nothing.
 */
#include "platform/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/paths.h"
#include "platform/rewrite_target.h"
#include "platform/secure_path.h"
#include "platform/share_locks.h"

namespace trimwell::platform {
namespace {

bool IsTemporaryName(const std::string& name) {
  const size_t prefix = std::strlen(kTemporaryPrefix), suffix = std::strlen(kTemporarySuffix);
  // The size is tested first, so the digit loop below stays within the name.
  if (name.size() != prefix + 10 + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
      name.compare(prefix + 10, suffix, kTemporarySuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + 10; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

const char* const kNoMarks =
    "left as it is: a temporary file of Trimwell, but this file system keeps no marks, so "
    "it cannot be told whether it holds only Trimwell's new text; look at it and remove it "
    "yourself";
const char* const kNotProvablyOurs =
    "left as it is: a temporary file of Trimwell that may hold a file's old text or another "
    "program's data (a run was stopped in the middle of a swap); look at it and remove it "
    "yourself";

// What to do with the temporary `name`: nothing (true, `why` empty), remove
// it (true, removed), or leave it and tell (false, `why` set).
bool SweepOne(int folder, const std::string& name, std::string& why) {
  // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from waiting
  // on a pipe.
  UniqueFd fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return errno == ENOENT;  // gone meanwhile
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = kNotProvablyOurs;
    return false;
  }
  if (!NobodyWorksOn(fd.get())) return true;  // another run has it in hand
  // A run takes the name off before it lets go of the file: a name still
  // there now belongs to no run.
  struct stat now;
  if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st))
    return true;
  std::string expected = MarkerValue(st), value(expected.size() + 1, '\0');
  ssize_t length = fgetxattr(fd.get(), kTemporaryMarker, value.data(), value.size());
  if (length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
    why = kNoMarks;
    return false;
  }
  // A marker that is missing or too long for the buffer is compared as an empty value.
  value.resize(length < 0 ? 0 : static_cast<size_t>(length));
  // With a second hard link the file is also known under another name, so it stays.
  if (value != expected || st.st_nlink != 1) {
    why = kNotProvablyOurs;
    return false;
  }
  unlinkat(folder, name.c_str(), 0);
  return true;
}

}  // namespace

std::vector<LeftTemporary> StaleTemporarySweep::Sweep(const std::string& path) {
  std::vector<LeftTemporary> left;
  std::optional<std::string> host = ToHostPath(path);
  UniqueFd folder;
  std::string name;
  IoError error;
  // An empty result also stands for a path that could not be resolved.
  if (!host || !OpenParentFolder(*host, folder, name, error)) return left;
  // The path-only descriptor cannot be read for entries, so the folder is opened again through it.
  UniqueFd listing(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  // Device and inode identify the folder, so two spellings of its path lead to one sweep.
  if (!listing || fstat(listing.get(), &st) != 0 ||
      !swept_.emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)).second)
    return left;
  // closedir closes the descriptor it was given; the copy keeps `listing` open for the checks
  // below.
  DIR* dir = fdopendir(dup(listing.get()));
  if (!dir) return left;
  std::vector<std::string> candidates;
  while (dirent* entry = readdir(dir))
    if (IsTemporaryName(entry->d_name)) candidates.push_back(entry->d_name);
  closedir(dir);
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& candidate : candidates) {
    std::string why;
    if (!SweepOne(listing.get(), candidate, why)) left.push_back({candidate, why});
  }
  return left;
}

}  // namespace trimwell::platform
