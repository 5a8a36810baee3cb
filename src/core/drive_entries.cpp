/*
 * Lists the drives of the drive table and finds the name shown beside each. The type settled while
 * listing later decides whether a name is read at all, and whether it comes from the network
 * connection or the volume.
 */
#include "core/drive_entries.h"

#include "core/folder_paths.h"
#include "platform/base/ascii.h"
#include "platform/drives/drives.h"

namespace trimwell::core {

using platform::DriveType;

std::vector<PresentDrive> PresentDrives() {
  std::vector<PresentDrive> present;
  for (const platform::Drive& d : platform::AllDrives()) {
    // The table's type for a network drive; a look at its root could wait.
    const std::string root = std::string(1, platform::LowerAscii(d.letter)) + ":\\";
    DriveType type = d.type == DriveType::Remote ? d.type : platform::DriveTypeOfRoot(root);
    present.push_back({d.letter - 'A', type});
  }
  return present;
}

std::optional<std::string> DriveEntryName(const PresentDrive& drive, bool upperCase) {
  // Index 2 gives 'C' or 'c'; both readers below return the name in this letter's case.
  const char letter = static_cast<char>((upperCase ? 'A' : 'a') + drive.index);
  switch (drive.type) {
    case DriveType::Removable:
      return std::nullopt;
    case DriveType::Remote:
      return ReadNetworkName(letter);
    default:
      return ReadVolumeLabel(letter);
  }
}

}  // namespace trimwell::core
