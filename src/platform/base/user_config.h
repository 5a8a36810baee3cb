// The user's own configuration folder, where the program keeps what it
// remembers between runs (the drive letters, the settings of an installed
// program), and making it when the first file goes there.
#pragma once

#include <string>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// The base folder of the user's configuration files, a host path:
// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config, else .config in
// the home folder of the user's passwd entry; empty when none is known.
std::string UserConfigBase();

// The program's own folder in a configuration base: "<base>/trimwell"; empty
// for an empty base.
std::string ProgramConfigFolder(const std::string& base);

// Makes the folder that is to hold `hostFile` (a host path) with whichever of
// its parents are missing, each with mode 0700, as a folder of the user's own.
// True when the folder is there; an existing folder is left as it is.
bool MakeHostFolderFor(const std::string& hostFile, IoError& error);

}  // namespace trimwell::platform
