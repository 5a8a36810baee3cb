/*
 * Finds a shipped document by looking beside the executable first, then deriving the documentation
 * folder from the path's text.
 */
#include "platform/config/shipped_files.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "platform/base/process.h"
#include "platform/drives/paths.h"

namespace trimwell::platform {

std::string ShippedFileFor(const std::string& executable, const std::string& name) {
  std::string folder = executable.substr(0, executable.rfind('/') + 1);
  std::string beside = folder + name;
  struct stat st;
  if (stat(beside.c_str(), &st) == 0) return beside;
  constexpr std::string_view kBin = "/bin/";
  if (!folder.ends_with(kBin)) return beside;
  // Cutting the whole "/bin/" turns /usr/bin/ into /usr, giving /usr/share/doc/trimwell/ plus the
  // name; the result is returned without a check that it exists.
  return folder.substr(0, folder.size() - kBin.size()) + "/share/doc/trimwell/" + name;
}

std::string ShippedFilePath(const std::string& name) {
  std::string executable = ExecutableHostPath();
  if (executable.empty()) return {};
  return ToWindowsPath(ShippedFileFor(executable, name)).value_or(std::string());
}

}  // namespace trimwell::platform
