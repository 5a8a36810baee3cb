#include "core/drive_entries.h"

#include "core/folder_paths.h"
#include "platform/drives.h"
#include "platform/file_name_case.h"

namespace trimwell::core {
namespace {

using platform::DriveType;

std::optional<platform::Drive> TableEntry(char letter) {
  for (const platform::Drive& d : platform::AllDrives())
    if (d.letter == letter) return d;
  return std::nullopt;
}

// A network drive's share, else its label, both as the table has them.
std::string NetworkName(char letter) {
  std::optional<platform::Drive> d = TableEntry(static_cast<char>(letter & ~0x20));
  if (!d) return "";
  const std::string& name = d->remoteName.empty() ? d->label : d->remoteName;
  return letter >= 'a' ? platform::LowerFileName(name) : platform::UpperFileName(name);
}

}  // namespace

std::vector<PresentDrive> PresentDrives() {
  std::vector<PresentDrive> present;
  const uint32_t mask = platform::LogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const char letter = static_cast<char>('a' + i);
    std::optional<platform::Drive> d = TableEntry(static_cast<char>('A' + i));
    // The table's type for a network drive; a look at its root could wait.
    DriveType type = d && d->type == DriveType::Remote
                         ? DriveType::Remote
                         : platform::DriveTypeOfRoot(std::string(1, letter) + ":\\");
    present.push_back({i, type});
  }
  return present;
}

std::optional<std::string> DriveEntryName(const PresentDrive& drive, bool upperCase) {
  const char letter = static_cast<char>((upperCase ? 'A' : 'a') + drive.index);
  switch (drive.type) {
    case DriveType::Removable:
      return std::nullopt;
    case DriveType::Remote:
      return NetworkName(letter);
    default:
      return ReadVolumeLabel(letter);
  }
}

}  // namespace trimwell::core
