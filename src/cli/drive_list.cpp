#include "cli/drive_list.h"

#include <iostream>
#include <string>

#include "cli/terminal_text.h"
#include "platform/drives/drives.h"

namespace trimwell::cli {
namespace {

const char* DriveTypeName(platform::DriveType type) {
  switch (type) {
    case platform::DriveType::NoRootDir:
      return "no root dir";
    case platform::DriveType::Removable:
      return "removable";
    case platform::DriveType::Fixed:
      return "fixed";
    case platform::DriveType::Remote:
      return "remote";
    case platform::DriveType::CdRom:
      return "cd-rom";
    case platform::DriveType::RamDisk:
      return "ram disk";
    case platform::DriveType::Unknown:
      break;
  }
  return "unknown";
}

// A field of the drive list: a tab or line break in it is written as the
// mount table writes it (\011, \012), so every drive stays one line of four
// fields.
std::string DriveField(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\t' ? "\\011" : c == '\n' ? "\\012" : std::string(1, c);
  return ForStdout(out);
}

}  // namespace

int PrintDrives() {
  for (const platform::Drive& d : platform::AllDrives()) {
    bool network = d.type == platform::DriveType::Remote && !d.remoteName.empty();
    std::cout << d.letter << ":\t" << DriveTypeName(d.type) << "\t"
              << DriveField(network ? d.remoteName : d.label) << "\t"
              << (d.hostRoot.empty() ? "(no medium)" : DriveField(d.hostRoot)) << "\n";
  }
  for (const std::string& problem : platform::DriveTableProblems())
    std::cerr << "trimwell-cli: " << ForStderr(problem) << "\n";
  return 0;
}

}  // namespace trimwell::cli
