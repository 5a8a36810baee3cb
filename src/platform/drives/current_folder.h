// The process's current folder: a Windows-style path kept by this layer, with
// one remembered folder per drive ("D:" names drive D's folder). Relative
// paths everywhere in the layer resolve against it. The host process never
// changes its own working directory for it: a working directory inside a
// mounted volume would keep the volume from being unmounted.
//
// Roots end with "\" ("C:\", "\\srv\share\"); other folders do not.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trimwell::platform {

// A set of current folders: the current one and each drive's own. The
// process has one (below); a routine that moves through folders on trial
// works on a copy of it, so the process's folders never move meanwhile.
class CurrentFolders {
 public:
  explicit CurrentFolders(std::string current);

  const std::string& Current() const { return current_; }
  // Drive `letter`'s folder: the current one when the current folder is on
  // that drive, else the one it had last, else its root.
  std::string OfDrive(char letter) const;

  // The full path that `path` names, worked out from the text alone: "D:" and
  // "D:name" against drive D's folder, "\name" on the current drive (or
  // share), "name" and ".." against the current folder. "/" separates too;
  // "." and ".." never climb above a root. Empty for an empty path or a "\\"
  // name without a server and share.
  std::optional<std::string> FullPath(std::string_view path) const;

  // Makes `path` the current folder when it names a folder that can be
  // entered; false, with nothing changed, otherwise. A folder on a network
  // drive or share that does not answer within the time limit cannot be
  // entered. The folder is named by its own drive: the one with the longest
  // root covering it, so the stick mounted at /media/stick is E:\, not
  // C:\media\stick.
  bool Set(std::string_view path);

 private:
  std::string current_;
  std::map<char, std::string> drives_;  // upper-case letter -> the drive's folder
};

// A copy of the process's current folders.
CurrentFolders ProcessCurrentFolders();

// The process's current folder. At start it is the host working directory in
// Windows form.
std::string CurrentDirectory();
// Moves the process's current folder; never raises. False when `path` cannot
// be entered, and then the current folders stay as they were.
bool SetCurrentDirectory(std::string_view path);
// The full path of `path` against the process's current folders.
std::optional<std::string> FullPathName(std::string_view path);
// Starts again from the host working directory, forgetting every drive's
// folder.
void ResetCurrentDirectories();

}  // namespace trimwell::platform
