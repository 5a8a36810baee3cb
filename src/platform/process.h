// The running program's own file, and starting other programs.
#pragma once

#include <string>
#include <vector>

namespace trimwell::platform {

// The executable's full host path, links resolved (as /proc/self/exe names
// it); empty when it cannot be told. paths.h gives its Windows-style name.
std::string ExecutableHostPath();

// The folder of a Windows-style file path: cut after the last "\" or ":",
// then a final "\" dropped unless it follows ":" or another "\", so a drive's
// root folder keeps it ("C:\"). Names are appended with a leading "\".
std::string FolderOf(const std::string& path);

// Starts a program, found on PATH when `argv[0]` has no "/", with exactly these
// arguments and no shell between, and does not wait for it. False when it
// could not be started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace trimwell::platform
