// Where the program keeps its settings file. A program run from its build
// tree, or unpacked in a folder of its own, keeps "settings.ini" beside its
// executable. An installed program (its executable under /usr, /usr/local or
// /opt) keeps it in the user's own configuration folder, never beside the
// executable, even when root runs it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/io_error.h"

namespace trimwell::platform {

struct SettingsLocation {
  std::string file;
  // The file's folder is the user's configuration folder: it, and whichever of
  // its parents are missing, are made (mode 0700) at the first write.
  bool userFolder = false;
};

// The folders whose programs count as installed.
inline const std::vector<std::string> kInstallRoots{"/usr", "/usr/local", "/opt"};

// The location, as host paths, for an executable at the real host path given
// (links resolved) and a configuration base (see user_config.h). The
// executable is installed when it lies inside one of `installRoots` (folder by
// folder: /usrlocal is not inside /usr). An unknown executable counts as
// installed. `file` is empty when the user folder is wanted but the base is
// unknown.
SettingsLocation SettingsLocationFor(const std::string& executable, const std::string& configBase,
                                     const std::vector<std::string>& installRoots = kInstallRoots);

// The running program's location, `file` Windows-style: the executable as
// /proc/self/exe names it, judged against the install roots both as named and
// as resolved (an /opt that links to /var/opt is still /opt).
SettingsLocation ProgramSettingsLocation();

// Makes the folder that is to hold `file` (Windows-style) as MakeHostFolderFor
// (user_config.h) does, for a settings file in the user's folder.
bool MakeFolderFor(const std::string& file, IoError& error);

}  // namespace trimwell::platform
