/*
 * Chooses where the settings file lives: beside the executable, or in the user's configuration
 * folder when the executable lies under an install root or its path is unknown. The choice itself
 * works on host paths passed in as arguments; the last function gathers them from the running
 * system and converts the result to a Windows-style path.
 */
#include "platform/settings_location.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/paths.h"
#include "platform/user_config.h"

namespace trimwell::platform {
namespace {

constexpr const char* kFileName = "settings.ini";

// The '/' test keeps /opt/tools from counting as inside /opt/tool.
bool IsInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The executable's real host path; empty when it cannot be told.
std::string ExecutableRealPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink cuts a long path without an error, so a full buffer counts as a failure.
  if (n <= 0 || n == sizeof buf) return {};
  return std::string(buf, static_cast<size_t>(n));
}

// The install roots, with the real path of each one that is a link or lies
// behind one.
std::vector<std::string> ResolvedInstallRoots() {
  std::vector<std::string> roots = kInstallRoots;
  for (const std::string& root : kInstallRoots) {
    std::unique_ptr<char, decltype(&free)> real(realpath(root.c_str(), nullptr), &free);
    if (real && root != real.get()) roots.push_back(real.get());
  }
  return roots;
}

}  // namespace

SettingsLocation SettingsLocationFor(const std::string& executable, const std::string& configBase,
                                     const std::vector<std::string>& installRoots) {
  // An empty or relative path gives no folder to put the file beside, so it counts as installed.
  bool installed = !executable.starts_with('/');
  for (const std::string& root : installRoots) installed = installed || IsInside(executable, root);
  if (!installed) return {executable.substr(0, executable.rfind('/') + 1) + kFileName, false};
  std::string folder = ProgramConfigFolder(configBase);
  return {folder.empty() ? std::string() : folder + "/" + kFileName, true};
}

SettingsLocation ProgramSettingsLocation() {
  SettingsLocation location =
      SettingsLocationFor(ExecutableRealPath(), UserConfigBase(), ResolvedInstallRoots());
  std::optional<std::string> file;
  if (!location.file.empty()) file = ToWindowsPath(location.file);
  return {file.value_or(std::string()), location.userFolder};
}

}  // namespace trimwell::platform
