#include "platform/base/user_config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace trimwell::platform {
namespace {

// Makes a host folder, making its missing parents first; 0 or an errno value.
// Existing parents are not touched, so a read-only or foreign one is no fault.
int MakeFolderWithParents(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) == 0) return 0;
  int code = errno;
  if (code == ENOENT) {
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return ENOENT;
    if (int parent = MakeFolderWithParents(folder.substr(0, slash))) return parent;
    if (mkdir(folder.c_str(), 0700) == 0) return 0;
    code = errno;
  }
  struct stat st;
  if (code == EEXIST) return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  return code;
}

}  // namespace

std::string UserConfigBase() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (xdg && xdg[0] == '/') return xdg;
  if (home && home[0] == '/') return std::string(home) + "/.config";
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir) + "/.config";
  return {};
}

std::string ProgramConfigFolder(const std::string& base) {
  return base.empty() ? std::string() : base + "/trimwell";
}

bool MakeHostFolderFor(const std::string& hostFile, IoError& error) {
  size_t slash = hostFile.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;  // the root is always there
  if (int code = MakeFolderWithParents(hostFile.substr(0, slash))) return FailWith(error, code);
  return true;
}

}  // namespace trimwell::platform
