#include "platform/drives/path_probe.h"

#include <optional>

#include "platform/drives/full_paths.h"
#include "platform/drives/paths.h"

namespace trimwell::platform {
namespace {

// Runs `probe` on the host path of `path`, within the time limit on a
// network drive; `otherwise` when there is no host path or no answer in time.
template <class Result, class Probe>
Result Ask(const std::string& path, Probe probe, Result otherwise) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return otherwise;
  return ProbeHostPath<Result>(*host, OnNetworkHostPath(*host), probe).value_or(otherwise);
}

}  // namespace

bool OnNetworkDrive(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  return host && OnNetworkHostPath(*host);
}

PathKind KindOfPath(const std::string& path) {
  return Ask(path, KindOfHostPath, PathKind::Missing);
}

bool CanEnterFolder(const std::string& path) {
  return Ask(path, CanEnterHostFolder, false);
}

}  // namespace trimwell::platform
