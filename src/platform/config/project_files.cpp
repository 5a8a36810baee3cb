#include "platform/config/project_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/unique_fd.h"

namespace trimwell::platform {

bool ReadProjectFile(const std::string& hostPath, ProjectFile& file, IoError& error) {
  // Non-blocking, so that a FIFO planted under the name does not hold the
  // run: it is refused by its kind below.
  UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  // A folder of the path that is a file, or a path longer than the system
  // takes, holds no project file either.
  if (!fd) return FailWith(error, errno == ENOTDIR || errno == ENAMETOOLONG ? ENOENT : errno);
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return FailWith(error, errno);
  if (S_ISDIR(st.st_mode)) return FailWith(error, EISDIR, "a folder, not a file");
  if (!S_ISREG(st.st_mode)) return FailWith(error, EINVAL, "not a regular file");
  if (st.st_size > kLargestProjectFile) return FailWith(error, EFBIG, "larger than 1 MiB");
  file.owner = st.st_uid;
  file.ownedByUserOrRoot = st.st_uid == 0 || st.st_uid == geteuid();
  file.bytes.clear();
  char buf[16384];
  for (;;) {
    ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(error, errno);
    if (n == 0) break;
    file.bytes.append(buf, static_cast<size_t>(n));
    if (static_cast<int64_t>(file.bytes.size()) > kLargestProjectFile)
      return FailWith(error, EFBIG, "larger than 1 MiB");
  }
  return true;
}

std::string HostParentFolder(const std::string& hostPath) {
  size_t end = hostPath.find_last_not_of('/');
  if (end == std::string::npos) return {};  // "/" has no parent
  size_t cut = hostPath.find_last_of('/', end);
  if (cut == std::string::npos) return ".";
  size_t keep = hostPath.find_last_not_of('/', cut);
  return keep == std::string::npos ? "/" : hostPath.substr(0, keep + 1);
}

}  // namespace trimwell::platform
