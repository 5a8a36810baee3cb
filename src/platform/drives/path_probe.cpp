#include "platform/drives/path_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/base/time_limit.h"
#include "platform/drives/drives.h"
#include "platform/drives/paths.h"

namespace trimwell::platform {
namespace {

bool HostOnNetworkDrive(const std::string& host) {
  std::optional<std::string> own = WindowsNameOf(host);
  if (!own) return false;
  if ((*own)[0] == '\\') return true;  // a \\server\share
  std::optional<Drive> drive = FindDrive((*own)[0]);
  return drive && drive->type == DriveType::Remote;
}

// Runs `probe` on the host path of `path`, within the time limit on a
// network drive; `otherwise` when there is no host path or no answer in time.
template <class Result, class Probe>
Result Ask(const std::string& path, Probe probe, Result otherwise) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return otherwise;
  if (!HostOnNetworkDrive(*host)) return probe(*host);
  return ResultWithin<Result>(kRemoteTimeLimit, [probe, h = *host] { return probe(h); })
      .value_or(otherwise);
}

PathKind KindOfHostPath(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

bool CanEnterHostFolder(const std::string& host) {
  return KindOfHostPath(host) == PathKind::Folder && access(host.c_str(), X_OK) == 0;
}

}  // namespace

bool OnNetworkDrive(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && HostOnNetworkDrive(*host);
}

PathKind KindOfPath(const std::string& path) {
  return Ask(path, KindOfHostPath, PathKind::Missing);
}

bool CanEnterFolder(const std::string& path) {
  return Ask(path, CanEnterHostFolder, false);
}

}  // namespace trimwell::platform
