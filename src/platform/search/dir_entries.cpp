#include "platform/search/dir_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/base/pseudo_file_systems.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/paths.h"

namespace trimwell::platform {
namespace {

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

// The attribute bits that the name alone gives.
int NameAttr(const std::string& name) {
  int attr = 0;
  if (name[0] == '.' && !IsDotName(name)) attr |= faHidden;
  if (name.find('\\') != std::string::npos) attr |= faUnnamable;
  return attr;
}

// Fills `entry` from what the entry `name` is (`st`, a link's target) and
// whether it is a link.
void Fill(const struct stat& st, const std::string& name, bool link, EntryDetails& entry) {
  int attr = NameAttr(name);
  if ((st.st_mode & 0222) == 0) attr |= faReadOnly;
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) attr |= faArchive;
  entry.Attr = attr;
  entry.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
  entry.Time = DosDateTime(st.st_mtim.tv_sec);
  entry.Device = static_cast<uint64_t>(st.st_dev);
  entry.Inode = static_cast<uint64_t>(st.st_ino);
  entry.IsLink = link;
}

// The link `name` of the open folder, read once: `link` becomes the link
// itself and `target` what its text leads to (the link when nothing), both of
// that one link, so a link swapped for another meanwhile cannot pair one
// link's owner with another's target. `entry` tells whether the link rule of
// secure_path.h lets the link be followed, and whether it leads through a
// magic link of the kernel or to a kernel file. False when it is gone.
bool DescribeLink(int folderFd, const std::string& name, struct stat& link, struct stat& target,
                  EntryDetails& entry) {
  UniqueFd fd(openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || fstat(fd.get(), &link) != 0) return false;
  target = link;
  if (!S_ISLNK(link.st_mode)) return true;  // no longer a link: described as it is now
  char text[PATH_MAX];
  ssize_t n = readlinkat(fd.get(), "", text, sizeof text - 1);
  if (n < 0) return false;
  text[n] = '\0';
  UniqueFd reachedFd(
      OpenWithoutMagicLinks(folderFd, text, O_PATH | O_CLOEXEC, entry.ThroughMagicLink));
  // One through a magic link is described by what it leads to all the same,
  // so that a walk names it where it would have entered or reported it.
  bool reached = reachedFd ? fstat(reachedFd.get(), &target) == 0
                           : entry.ThroughMagicLink && fstatat(folderFd, text, &target, 0) == 0;
  if (!reached) target = link;
  entry.ToKernelFile = reached && !S_ISDIR(target.st_mode) && IsPseudoFileSystem(reachedFd.get());
  entry.LinkRefused =
      link.st_uid != geteuid() && link.st_uid != 0 && (!reached || target.st_uid != link.st_uid);
  return true;
}

}  // namespace

bool IsDotName(std::string_view name) {
  return name == "." || name == "..";
}

bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

bool OpenSearchFolder(const std::string& folder, UniqueFd& fd, IoError& error) {
  std::optional<std::string> host = ToHostPath(folder.empty() ? CurrentDirectory() : folder);
  if (!host) return FailWith(error, ENXIO);
  // A folder reached through a magic link of /proc (a link to
  // /proc/self/root/etc, say) may be anywhere on the machine: never searched.
  bool magic = false;
  fd.reset(
      OpenWithoutMagicLinks(AT_FDCWD, host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, magic));
  if (magic) return FailWith(error, EPERM, "the path leads through a magic link of /proc");
  return fd || FailWith(error, errno);
}

// Read in large blocks into one buffer per thread; a directory stream would
// cost two more system calls per folder.
bool ReadNames(int fd, const std::function<void(std::string_view, unsigned char)>& take,
               IoError& error) {
  static thread_local std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0) return FailWith(error, errno);
    if (got == 0) return true;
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

bool DescribeEntry(int folderFd, const std::string& name, EntryDetails& entry) {
  struct stat st;
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is described by its target; a dangling link by itself.
  bool link = S_ISLNK(st.st_mode);
  entry.LinkRefused = entry.ThroughMagicLink = entry.ToKernelFile = false;
  if (link) {
    struct stat target;
    if (!DescribeLink(folderFd, name, st, target, entry)) return false;
    st = target;
  }
  Fill(st, name, link, entry);
  return true;
}

bool DescribeKind(int folderFd, const std::string& name, unsigned char type, EntryDetails& entry) {
  entry.LinkRefused = entry.ThroughMagicLink = entry.ToKernelFile = false;
  if (type == DT_LNK) {
    struct stat target;
    if (fstatat(folderFd, name.c_str(), &target, 0) == 0) {
      Fill(target, name, true, entry);
    } else {  // dangling, or gone: told as a link to nothing
      entry = EntryDetails{};
      entry.Attr = NameAttr(name) | faArchive;
      entry.IsLink = true;
    }
    return true;
  }
  if (type == DT_DIR || type == DT_UNKNOWN) return DescribeEntry(folderFd, name, entry);
  entry = EntryDetails{};
  entry.Attr = NameAttr(name) | (type == DT_REG ? faArchive : 0);
  return true;
}

}  // namespace trimwell::platform
