/*
 * Chooses between a settings file beside the executable and one in the user's configuration
 * folder, by comparing host paths as text. ProgramSettingsLocation feeds that choice with the
 * running program's own values and converts the result to a Windows-style path; MakeFolderFor
 * converts such a path back before making its folder.
 */
#include "platform/config/settings_location.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/base/process.h"
#include "platform/base/user_config.h"
#include "platform/drives/paths.h"

namespace trimwell::platform {
namespace {

constexpr const char* kFileName = "settings.ini";

bool IsInside(const std::string& path, const std::string& folder) {
  // The size test keeps the index in range, and the slash test keeps /optical/x out of /opt.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The install roots, with the real path of each one that is a link or lies
// behind one.
std::vector<std::string> ResolvedInstallRoots() {
  std::vector<std::string> roots = kInstallRoots;
  for (const std::string& root : kInstallRoots) {
    // realpath allocates the result with malloc, hence free; a root that does not resolve gives
    // null and stays only as named.
    std::unique_ptr<char, decltype(&free)> real(realpath(root.c_str(), nullptr), &free);
    if (real && root != real.get()) roots.push_back(real.get());
  }
  return roots;
}

}  // namespace

SettingsLocation SettingsLocationFor(const std::string& executable, const std::string& configBase,
                                     const std::vector<std::string>& installRoots) {
  bool installed = !executable.starts_with('/');
  for (const std::string& root : installRoots) installed = installed || IsInside(executable, root);
  // A slash is certain here, as other paths counted as installed: /home/u/app gives
  // /home/u/settings.ini.
  if (!installed) return {executable.substr(0, executable.rfind('/') + 1) + kFileName, false};
  std::string folder = ProgramConfigFolder(configBase);
  return {folder.empty() ? std::string() : folder + "/" + kFileName, true};
}

bool MakeFolderFor(const std::string& file, IoError& error) {
  std::optional<std::string> host = ToHostPath(file);
  if (!host) return FailWith(error, ENOENT, "no drive holds " + file);
  return MakeHostFolderFor(*host, error);
}

SettingsLocation ProgramSettingsLocation() {
  SettingsLocation location =
      SettingsLocationFor(ExecutableHostPath(), UserConfigBase(), ResolvedInstallRoots());
  std::optional<std::string> file;
  if (!location.file.empty()) file = ToWindowsPath(location.file);
  return {file.value_or(std::string()), location.userFolder};
}

}  // namespace trimwell::platform
