// What a Windows-style path names on disk, asked so that a dead network share
// cannot hang the caller: on a network drive or share the question runs on a
// thread of its own (host_probe.h), and no answer in time counts as nothing
// there.
#pragma once

#include <string>

#include "platform/drives/host_probe.h"

namespace trimwell::platform {

// Whether the path lies on a network drive or share, by its own drive (the
// one with the longest root that covers it). Reads only the drive table.
bool OnNetworkDrive(const std::string& path);

// What the path names, links followed; Missing also for a share that does
// not answer in time.
PathKind KindOfPath(const std::string& path);

// Whether the path names a folder that the process may enter (search
// permission on it and on every folder above).
bool CanEnterFolder(const std::string& path);

}  // namespace trimwell::platform
