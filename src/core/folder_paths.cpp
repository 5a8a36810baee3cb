#include "core/folder_paths.h"

#include <optional>

#include "platform/base/ascii.h"
#include "platform/drives/current_folder.h"
#include "platform/drives/drives.h"
#include "platform/drives/path_probe.h"
#include "platform/names/file_name_case.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::core {
namespace {

using platform::FindSeparator;

bool IsUnc(const std::string& path) {
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// A name in the case that the letter has: lower for "a" and above.
std::string InCaseOf(char letter, const std::string& name) {
  return static_cast<unsigned char>(letter) >= 'a' ? platform::LowerFileName(name)
                                                   : platform::UpperFileName(name);
}

// The volume information of a root; ReadVolumeInformation itself gives up on
// a network drive that does not answer in time.
std::optional<platform::VolumeInformation> VolumeOf(char letter) {
  platform::VolumeInformation info;
  if (!platform::ReadVolumeInformation(std::string(1, letter) + ":\\", info)) return std::nullopt;
  return info;
}

}  // namespace

std::string DrivePart(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (!IsUnc(path)) return "";
  size_t server = FindSeparator(path, 2);
  size_t shareEnd = server == std::string::npos ? server : FindSeparator(path, server + 1);
  if (shareEnd != std::string::npos) return path.substr(0, shareEnd);
  return platform::EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path;
}

std::string JoinFolderName(const std::string& folder, const std::string& name) {
  if (!folder.empty() && !platform::EndsWithSeparator(folder)) return folder + "\\" + name;
  return folder + name;
}

std::string ReadVolumeLabel(char letter) {
  // Linux has no system prompt for a drive without a medium to suppress: an
  // unreadable volume simply gives no label.
  std::optional<platform::VolumeInformation> info = VolumeOf(letter);
  std::string label = info ? info->label.substr(0, info->label.find('\0')) : "";
  return InCaseOf(letter, label);
}

std::string ReadNetworkName(char letter) {
  std::string remote;
  if (platform::ReadNetworkConnection(platform::UpperAscii(letter), remote))
    return InCaseOf(letter, remote);
  // A network drive's label is the drive table's: a look at the share could
  // wait on a server that does not answer.
  std::optional<platform::Drive> drive = platform::FindDrive(letter);
  if (drive && drive->type == platform::DriveType::Remote) return InCaseOf(letter, drive->label);
  return ReadVolumeLabel(letter);
}

SplitPath SplitPathText(const std::string& text) {
  // The steps move through folders on a copy of the current folders.
  platform::CurrentFolders cwd = platform::ProcessCurrentFolders();
  const std::string saved = cwd.Current();
  SplitPath out;
  out.drive = saved[0];

  std::string dir = text, root;
  size_t last = platform::LastCharIndex(dir);
  if (dir.size() >= 2 && dir[0] == '[' && dir[last] == ']') {
    dir = dir.substr(1, last - 1);
  } else {
    root = DrivePart(dir);
    if (root.empty())
      root = DrivePart(saved);
    else
      dir.erase(0, root.size());
    out.drive = root.size() >= 2 && root[1] == ':' ? root[0] : '\0';
  }

  // A drive whose remembered folder is gone is entered at its root.
  auto enterRootOfDrive = [&] {
    return out.drive && cwd.FullPath(root) != cwd.FullPath(root + "\\") && cwd.Set(root + "\\");
  };
  out.driveEnterable = root.empty() || cwd.Set(root) || enterRootOfDrive();
  // The folder the steps below stand in: on a drive that cannot be entered,
  // that drive's own folder, never the current folder on another drive.
  std::string here = out.driveEnterable ? cwd.Current() : cwd.FullPath(root).value_or(root);

  // The drive is off the text by now, so only "\" ends a folder: the ":"
  // of "localhost:8080" is part of the name.
  size_t cut = platform::FindLastSeparator(dir);
  out.file = cut == std::string::npos ? dir : dir.substr(cut + 1);
  if (dir.size() == out.file.size() + 1) {
    dir = "\\";
  } else if (dir.size() > out.file.size()) {
    dir.resize(dir.size() - out.file.size() - 1);
  } else {
    dir = here.substr(DrivePart(here).size());
    if (dir.empty()) dir = "\\";
  }

  // A name is looked at only in the folder the path names: where that
  // folder or its drive cannot be entered, nothing is there.
  bool entered = out.driveEnterable && !dir.empty() && cwd.Set(dir);
  if (!out.file.empty()) {
    platform::PathKind kind = entered
                                  ? platform::KindOfPath(JoinFolderName(cwd.Current(), out.file))
                                  : platform::PathKind::Missing;
    bool folder = kind == platform::PathKind::Folder ||
                  (kind == platform::PathKind::Missing && !HasWildcard(out.file));
    if (folder) {
      dir = dir.size() == 1 ? "\\" + out.file : dir + "\\" + out.file;
      out.file.clear();
    }
  }
  if (out.drive == '\0') dir = root + dir;
  out.directory = dir;
  return out;
}

int FolderDepth(const std::string& path) {
  std::string p = path;
  if (!p.empty() && !platform::EndsWithSeparator(p)) p += '\\';
  int depth = IsUnc(p) ? -3 : 0;
  for (size_t i = 0; i < p.size(); i = platform::NextCharIndex(p, i))
    if (p[i] == '\\') ++depth;
  return depth;
}

}  // namespace trimwell::core
