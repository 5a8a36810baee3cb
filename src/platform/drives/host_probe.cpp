/*
 * Looks at a host path with blocking system calls; any failure of stat, such as a denied folder
 * above, counts as missing.
 */
#include "platform/drives/host_probe.h"

#include <sys/stat.h>
#include <unistd.h>

namespace trimwell::platform {

PathKind KindOfHostPath(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

bool CanEnterHostFolder(const std::string& host) {
  return KindOfHostPath(host) == PathKind::Folder && access(host.c_str(), X_OK) == 0;
}

}  // namespace trimwell::platform
