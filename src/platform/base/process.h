// The running program's own file, and starting other programs.
#pragma once

#include <string>
#include <vector>

namespace trimwell::platform {

// The executable's full path as the host has it, links resolved (as
// /proc/self/exe names it); empty when it cannot be told.
std::string ExecutableHostPath();

// Starts a program, found on PATH when `argv[0]` has no "/", with exactly these
// arguments and no shell between, and does not wait for it. False when it
// could not be started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace trimwell::platform
