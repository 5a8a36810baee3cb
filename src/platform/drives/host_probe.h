// What is at a host path, asked so that a dead network share cannot hang the
// caller: on a folder that may be remote the question runs on a thread of its
// own (time_limit.h), and no answer in time is a result of its own. The one
// home of this look for the drive services (drives.h, a drive's root folder)
// and the path probe (path_probe.h, any Windows-style path); it knows nothing
// of drives, so both can use it.
#pragma once

#include <optional>
#include <string>

#include "platform/base/time_limit.h"

namespace trimwell::platform {

enum class PathKind { Missing, File, Folder };

// What the host path names, links followed.
PathKind KindOfHostPath(const std::string& host);

// Whether the host path names a folder that the process may enter (search
// permission on it and on every folder above).
bool CanEnterHostFolder(const std::string& host);

// `probe` run on the host path: at once on a local one; on a `remote` one
// on a thread of its own, empty when it gave no answer within
// kRemoteTimeLimit (the look then goes on alone, so `probe` must own what it
// touches).
template <class Result, class Probe>
std::optional<Result> ProbeHostPath(const std::string& host, bool remote, Probe probe) {
  if (!remote) return probe(host);
  return ResultWithin<Result>(kRemoteTimeLimit, [probe, host] { return probe(host); });
}

}  // namespace trimwell::platform
