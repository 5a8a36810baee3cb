// The entries of the drive selector, worked out without a window: one per
// drive present, in letter order, each its letter, ":" and the volume's label
// or the network drive's share. A network drive is never looked at for this:
// its share and label come from the drive table, so a share that does not
// answer cannot hold the list up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/drives/mount_table.h"

namespace trimwell::core {

struct PresentDrive {
  int index = 0;  // 0 for a: to 25 for z:
  platform::DriveType type = platform::DriveType::Fixed;
};

// The drives present, in letter order, each with its type.
std::vector<PresentDrive> PresentDrives();

// The name shown after the drive's letter, in the letter's case: a network
// drive's share (its label when it has none), any other drive's volume
// label, empty when there is none. None for a removable drive, whose label
// is not read.
std::optional<std::string> DriveEntryName(const PresentDrive& drive, bool upperCase);

}  // namespace trimwell::core
